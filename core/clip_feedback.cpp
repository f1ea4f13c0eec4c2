/*
 * Translates clip event types to and from their text through a single table, and lists them in
 * declaration order.
 */
#include "core/clip_feedback.h"

#include <array>

namespace vantorel::core {

namespace {
using EventType = ClipFeedback::EventType;
// The texts are not always the enumerator names: performanceEntered is "performance_entered", so
// they cannot be derived from the enum.
constexpr RawValueTable<EventType, 7> kEvents{{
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
    return rawValueIn(kEvents, value);
}

template <>
std::optional<ClipFeedback::EventType> fromRawValue<ClipFeedback::EventType>(const QString& text) {
    return caseIn(kEvents, text);
}

const std::vector<ClipFeedback::EventType>& allClipFeedbackEventTypes() {
    // Written out separately from kEvents, so a new event type must be added here as well as to
    // the table and its size of 7.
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
