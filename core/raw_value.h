#pragma once

#include <QString>

#include <optional>

// Enumerations are stored and exchanged by their raw value text. Each enum
// provides `QString rawValue(E)` and a specialisation of fromRawValue<E>; the
// match is exact and case-sensitive, any other text gives nothing.
namespace vantorel::core {

template <typename E>
std::optional<E> fromRawValue(const QString& text);

}  // namespace vantorel::core
