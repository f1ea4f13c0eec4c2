// Prints how fast the project store inserts, fetches and saves clips.
#include "core/database_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vantorel::core;

namespace {

// Clips sit 30 s apart and last 28.5 s, so those of one project never overlap, and their start
// order is their index order: index 3 runs from 90.0 to 118.5. The id is new on each call, so
// equal indexes in different projects still give distinct clips.
Clip makeClip(const QUuid& projectId, int index) {
    Clip c;
    c.id = QUuid::createUuid();
    c.projectId = projectId;
    c.title = QStringLiteral("Clip %1").arg(index);
    c.viralityScore = index % 100;
    c.category = ClipCategory::insight;
    c.hookText = QStringLiteral("A hook line that opens the clip");
    c.aiReason = QStringLiteral("Complete, self-contained idea with natural conclusion");
    c.startTime = index * 30.0;
    c.endTime = index * 30.0 + 28.5;
    c.createdAt = QDateTime::currentDateTimeUtc();
    c.suggestedHashtags = QStringLiteral("[\"#tips\",\"#howto\"]");
    c.rationaleJSON = QStringLiteral(
        "{\"signals\":[{\"name\":\"Hook Strength\",\"score\":0.8,\"description\":\"Decent opening "
        "pull\",\"emoji\":\"x\",\"weight\":0.14}],\"contentType\":\"speech\"}");
    c.salientX = 0.5;
    return c;
}

double millis(const QElapsedTimer& timer) {
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// Takes its own copy, so sorting leaves the caller's list in measured order. An even count gives
// the upper of the two middle values: 300 timings yield sorted element 150. The list must hold at
// least one value.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared before the store, so it is destroyed after it: the database object goes away before
    // its folder is deleted.
    QTemporaryDir dir;
    DatabaseService db;
    db.open(dir.filePath(QStringLiteral("bench.db")));

    std::vector<Project> projects;
    for (int p = 0; p < 100; ++p) {
        projects.push_back(Project::create(QStringLiteral("Project %1").arg(p),
                                           QStringLiteral("/videos/%1.mp4").arg(p), 3600));
        db.saveProject(projects.back());
    }

    QElapsedTimer timer;
    timer.start();
    for (const auto& project : projects) {
        std::vector<Clip> clips;
        // Building the clips falls inside the timed span, so the insert figure also holds the cost
        // of making ids and strings.
        for (int i = 0; i < 100; ++i) clips.push_back(makeClip(project.id, i));
        db.saveClips(clips);
    }
    std::printf("insert 10,000 clips over 100 projects (100 transactions): %.1f ms\n",
                millis(timer));

    // How SQLite answers the grid's query; a "SCAN clip" here reads every
    // project's clips to find one project's.
    const auto plan = db.read([&](SqlConnection& c) {
        return c.fetchAll(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM clip WHERE projectId = "
                                         "? ORDER BY startTime ASC"),
                          {DatabaseService::storedUuid(projects.front().id)});
    });
    for (const auto& row : plan) {
        // SQLite's plan rows have four columns with the readable text in the last, hence index 3.
        if (row.size() >= 4) {
            if (const auto* detail = std::get_if<QString>(&row[3]))
                std::printf("fetch plan: %s\n", qPrintable(*detail));
        }
    }

    // Warm-up rounds are counted like the rest: the median hides them.
    std::vector<double> fetches;
    for (int round = 0; round < 300; ++round) {
        timer.restart();
        // Walks the projects in turn, three visits each: round 205 reads project 5. The time is
        // taken before the count check, so a warning's printing is not measured.
        const auto clips = db.fetchClips(projects[static_cast<size_t>(round % 100)].id);
        fetches.push_back(millis(timer));
        if (clips.size() != 100) std::printf("unexpected clip count %zu\n", clips.size());
    }
    std::printf("fetch one project's 100 clips: median %.3f ms (aim < 1 ms)\n", median(fetches));

    std::vector<double> saves;
    for (int round = 0; round < 100; ++round) {
        auto clips = db.fetchClips(projects[static_cast<size_t>(round)].id);
        // The flip gives every clip a changed value to write. These ids are already stored, so
        // this measures saving over existing clips, unlike the insert run above. Fetching and
        // flipping happen before the timer restarts.
        for (auto& clip : clips) clip.isFavorite = !clip.isFavorite;
        timer.restart();
        db.saveClips(clips);
        saves.push_back(millis(timer));
    }
    std::printf("save 100 clips in one transaction: median %.3f ms (aim < 1.5 ms)\n",
                median(saves));
    return 0;
}
