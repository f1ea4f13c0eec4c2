#include "core/clip_feedback.h"

#include <array>

namespace vantorel::core {

namespace {
using EventType = ClipFeedback::EventType;
constexpr std::array<std::pair<EventType, const char*>, 7> kEvents{{
    {EventType::viewed, "viewed"},
    {EventType::kept, "kept"},
    {EventType::exported, "exported"},
    {EventType::deleted, "deleted"},
    {EventType::favorited, "favorited"},
    {EventType::unfavorited, "unfavorited"},
    {EventType::performanceEntered, "performance_entered"},
}};
}  // namespace

QString rawValue(ClipFeedback::EventType value) {
    for (const auto& [e, raw] : kEvents) {
        if (e == value) return QString::fromLatin1(raw);
    }
    return {};
}

template <>
std::optional<ClipFeedback::EventType> fromRawValue<ClipFeedback::EventType>(const QString& text) {
    for (const auto& [e, raw] : kEvents) {
        if (text == QLatin1String(raw)) return e;
    }
    return std::nullopt;
}

const std::vector<ClipFeedback::EventType>& allClipFeedbackEventTypes() {
    static const std::vector<EventType> all{EventType::viewed,
                                            EventType::kept,
                                            EventType::exported,
                                            EventType::deleted,
                                            EventType::favorited,
                                            EventType::unfavorited,
                                            EventType::performanceEntered};
    return all;
}

}  // namespace vantorel::core
