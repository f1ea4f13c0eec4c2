#pragma once

#include "core/job.h"
#include "social/posting_texts.h"
#include "social/social_posting_service.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <variant>
#include <vector>

namespace vantorel::social {

// Several posts made one after another through the posting service, to the
// last or to the first that fails. The run belongs to the service, not to
// the screen that started it: the screen may close (the export sheet, its
// switch back to Local) and every post the user confirmed is still tried;
// each one's success or failure notice tells the user. Main thread only.
class PostingRun : public QObject {
    Q_OBJECT
public:
    using Post =
        std::variant<SocialPostingService::YouTubePost, SocialPostingService::InstagramPost>;

    // Starts the first post; the run then goes on by itself and deletes
    // itself once it has ended. Null when there is nothing to post or
    // another post or run holds the service.
    static PostingRun* start(SocialPostingService& service, SocialPlatform platform,
                             std::vector<Post> posts);
    // The run going on in `service`, if any.
    static PostingRun* active(const SocialPostingService& service);

    SocialPlatform platform() const { return platform_; }
    int postCount() const { return static_cast<int>(posts_.size()); }
    int postedCount() const { return posted_; }
    // The job of the post under way, else of the last one made.
    const core::Job* job() const { return job_.data(); }

signals:
    // A post started or ended.
    void changed();
    // `error` is what the failed post left, empty when it was cancelled.
    void finished(bool success, const QString& error);

private:
    PostingRun(SocialPostingService& service, SocialPlatform platform, std::vector<Post> posts);
    bool postNext();
    void onPostFinished(bool success);
    void end(bool success, const QString& error);

    SocialPostingService& service_;
    SocialPlatform platform_;
    std::vector<Post> posts_;
    size_t next_ = 0;
    int posted_ = 0;
    bool ended_ = false;
    QPointer<const core::Job> job_;
};

}  // namespace vantorel::social
