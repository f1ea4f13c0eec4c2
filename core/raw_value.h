#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>
#include <utility>

// Enumerations are stored and exchanged by their raw value text. Each enum
// provides `QString rawValue(E)` and a specialisation of fromRawValue<E>; the
// match is exact and case-sensitive, any other text gives nothing.
namespace vantorel::core {

template <typename E>
std::optional<E> fromRawValue(const QString& text);

// An enumeration's cases beside their raw value texts, for the enums whose
// texts are kept in one table.
template <typename E, std::size_t N>
using RawValueTable = std::array<std::pair<E, const char*>, N>;

// The text of `value` in `table`; empty when the table lacks the case.
template <typename E, std::size_t N>
QString rawValueIn(const RawValueTable<E, N>& table, E value) {
    for (const auto& [e, raw] : table) {
        if (e == value) return QString::fromUtf8(raw);
    }
    return {};
}

// The case of `table` whose text equals `text` exactly.
template <typename E, std::size_t N>
std::optional<E> caseIn(const RawValueTable<E, N>& table, const QString& text) {
    for (const auto& [e, raw] : table) {
        if (text == QString::fromUtf8(raw)) return e;
    }
    return std::nullopt;
}

// The one of `cases` whose rawValue equals `text` exactly, for the enums that
// list their cases and write rawValue by hand.
template <typename Cases>
auto caseWithRawValue(const Cases& cases, const QString& text)
    -> std::optional<std::decay_t<decltype(*std::begin(cases))>> {
    for (const auto& value : cases) {
        if (rawValue(value) == text) return value;
    }
    return std::nullopt;
}

}  // namespace vantorel::core
