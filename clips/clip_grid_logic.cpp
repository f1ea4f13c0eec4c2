#include "clips/clip_grid_logic.h"

#include "language/offline_title_upgrade_service.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace vantorel::clips {

QString rawValue(SortOrder order) {
    switch (order) {
        case SortOrder::viralityScore:
            return QStringLiteral("Score ↓");
        case SortOrder::duration:
            return QStringLiteral("Duration");
        case SortOrder::dateCreated:
            return QStringLiteral("Date Created");
    }
    return {};
}

std::optional<SortOrder> sortOrderFromRaw(const QString& text) {
    for (SortOrder order : allSortOrders())
        if (rawValue(order) == text) return order;
    return std::nullopt;
}

const std::vector<SortOrder>& allSortOrders() {
    static const std::vector<SortOrder> all{SortOrder::viralityScore, SortOrder::duration,
                                            SortOrder::dateCreated};
    return all;
}

std::vector<core::Clip> applyFilters(const std::vector<core::Clip>& clips,
                                     const QSet<core::ClipCategory>& categories,
                                     const QString& searchText, SortOrder order) {
    std::vector<core::Clip> kept;
    const QString needle = searchText.toLower();
    for (const core::Clip& clip : clips) {
        if (!categories.isEmpty() && !categories.contains(clip.category)) continue;
        if (!needle.isEmpty() && !clip.title.toLower().contains(needle) &&
            !clip.hookText.toLower().contains(needle))
            continue;
        kept.push_back(clip);
    }
    auto byKey = [order](const core::Clip& a, const core::Clip& b) {
        switch (order) {
            case SortOrder::viralityScore:
                return a.viralityScore > b.viralityScore;
            case SortOrder::duration:
                return (a.endTime - a.startTime) > (b.endTime - b.startTime);
            case SortOrder::dateCreated:
                return a.createdAt > b.createdAt;
        }
        return false;
    };
    std::stable_sort(kept.begin(), kept.end(), byKey);
    return kept;
}

ReloadMerge mergeReloadedClips(const std::vector<core::Clip>& current,
                               const std::vector<core::Clip>& fetched) {
    ReloadMerge merge;
    QHash<QUuid, const core::Clip*> currentById;
    for (const core::Clip& clip : current) currentById.insert(clip.id, &clip);
    QSet<QUuid> fetchedIds;
    for (const core::Clip& clip : fetched) fetchedIds.insert(clip.id);
    const QSet<QUuid> currentIds(currentById.keyBegin(), currentById.keyEnd());
    if (currentIds != fetchedIds) {
        merge.kind = ReloadMerge::Kind::replace;
        merge.clips = fetched;
        return merge;
    }
    QHash<QUuid, const core::Clip*> fetchedById;
    for (const core::Clip& clip : fetched) {
        fetchedById.insert(clip.id, &clip);
        const core::Clip& mine = *currentById.value(clip.id);
        if (mine == clip) continue;
        core::Clip retitled = mine;
        retitled.title = clip.title;
        if (retitled == clip) continue;
        merge.kind = ReloadMerge::Kind::replace;
        merge.clips = fetched;
        return merge;
    }
    merge.clips = current;
    for (core::Clip& clip : merge.clips) {
        const core::Clip& stored = *fetchedById.value(clip.id);
        if (clip == stored) continue;
        clip = stored;
        merge.kind = ReloadMerge::Kind::patched;
    }
    if (merge.kind == ReloadMerge::Kind::unchanged) merge.clips.clear();
    return merge;
}

std::vector<core::ScoredMoment> momentsFromClips(const std::vector<core::Clip>& clips) {
    std::vector<core::ScoredMoment> moments;
    moments.reserve(clips.size());
    for (const core::Clip& clip : clips) {
        core::MontagePoolEntry entry;
        entry.startTime = clip.startTime;
        entry.endTime = clip.endTime;
        entry.viralityScore = double(clip.viralityScore) / 100.0;
        entry.activityLabel = core::rawValue(clip.category);
        entry.motionScore = 0.5;
        moments.push_back(entry.toScoredMoment());
    }
    return moments;
}

QString clipTranscriptText(const core::Clip& clip, const core::TranscriptSegments& transcript) {
    const QString text = language::OfflineTitleUpgradeService::clipTranscript(clip, transcript);
    if (text.size() > 8) return text;
    return clip.hookText.trimmed();
}

}  // namespace vantorel::clips
