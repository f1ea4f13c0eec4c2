/*
 * Sends a list of posts through the posting service one at a time, stopping at the first failure.
 * start() creates the run as a child of the service, and postNext() hands over one post and
 * remembers its job. The service's postFinished signal then leads either to the next post or to
 * end(), which reports the result and schedules the run's deletion.
 */
#include "social/posting_run.h"

#include <QTimer>

namespace vantorel::social {

namespace {

const QString kServiceTaken =
    QStringLiteral("Another post is running. Try again when it has finished.");

}  // namespace

PostingRun* PostingRun::start(SocialPostingService& service, SocialPlatform platform,
                              std::vector<Post> posts) {
    // Between two posts of a run the service itself is idle, so isPosting() alone would let a
    // second run in; active() closes that gap.
    if (posts.empty() || service.isPosting() || active(service)) return nullptr;
    auto* run = new PostingRun(service, platform, std::move(posts));
    // No caller has seen the run yet, so it can be deleted directly and the refusal is told by the
    // null result alone.
    if (!run->postNext()) {
        delete run;
        return nullptr;
    }
    return run;
}

PostingRun* PostingRun::active(const SocialPostingService& service) {
    // An ended run stays a child until its deferred deletion is carried out, hence the check of
    // ended_.
    for (PostingRun* run : service.findChildren<PostingRun*>(Qt::FindDirectChildrenOnly))
        if (!run->ended_) return run;
    return nullptr;
}

PostingRun::PostingRun(SocialPostingService& service, SocialPlatform platform,
                       std::vector<Post> posts)
    : QObject(&service), service_(service), platform_(platform), posts_(std::move(posts)) {
    connect(&service_, &SocialPostingService::postFinished, this, &PostingRun::onPostFinished);
}

bool PostingRun::postNext() {
    if (service_.isPosting()) return false;
    std::visit(
        [this](const auto& post) {
            using T = std::decay_t<decltype(post)>;
            if constexpr (std::is_same_v<T, SocialPostingService::YouTubePost>)
                service_.postToYouTube(post);
            else
                service_.postToInstagram(post);
        },
        posts_[next_]);
    // The post calls give no result here, so a service that is still idle afterwards means nothing
    // is under way; next_ then stays where it was.
    if (!service_.isPosting()) return false;
    job_ = service_.job();
    ++next_;
    emit changed();
    return true;
}

void PostingRun::onPostFinished(bool success) {
    // Only this run's own post moves it on.
    if (ended_ || !job_ || service_.job() != job_) return;
    if (!success) return end(false, service_.postingError());
    ++posted_;
    emit changed();
    if (next_ >= posts_.size()) return end(true, QString());
    // The next post starts once the service has closed this one.
    QTimer::singleShot(0, this, [this] {
        if (!postNext()) end(false, kServiceTaken);
    });
}

void PostingRun::end(bool success, const QString& error) {
    // Set before the signals, so a slot that calls active() no longer finds this run.
    ended_ = true;
    emit finished(success, error);
    // Screens read a run as part of the service's posting state.
    emit service_.changed();
    // Deletion is deferred because end() can run inside a signal from the service that is still
    // being delivered to this object.
    deleteLater();
}

}  // namespace vantorel::social
