/*
 * Checks how the stored records behave when written to JSON, read back, compared and hashed, and
 * how values such as durations, highlights and crops are derived from them. Most tests start from
 * a valid record, change one thing in a copy and look at the outcome. Two ways of failing are kept
 * apart: records and arrays of them throw DecodeError when a part is bad, while the JSON texts
 * kept inside a clip (filler cuts, rationale, reframe data) fall back to nothing or to defaults.
 * Exact comparison is used where a value must survive unchanged, and a tolerance where arithmetic
 * rounds.
 */
#include "core/clip.h"
#include "core/clip_feedback.h"
#include "core/clip_framing.h"
#include "core/clip_rationale.h"
#include "core/filler_cut_plan.h"
#include "core/json.h"
#include "core/project.h"
#include "core/scored_moment.h"
#include "core/scoring_types.h"
#include "core/transcript_segment.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>
#include <limits>

using namespace vantorel::core;

namespace {

// Text that does not parse gives an empty object, so a typo in a test's JSON shows up as a missing
// key in the decoder.
QJsonObject obj(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

Project sampleProject() {
    auto p = Project::create(QStringLiteral("Talk"), QStringLiteral("/videos/talk.mp4"), 120.5);
    p.thumbnailPath = QStringLiteral("/t.jpg");
    // The length is given because the third byte is zero, where a plain C string would end.
    p.sourceVideoBookmarkData = QByteArray("\x01\x02\x00\xff", 4);
    p.editingMediaCreatedAt = QDateTime::currentDateTimeUtc();
    p.cfrMasterFrameRate = 30.0;
    return p;
}

// The id is new on each call, so two sample clips differ; tests that need equal clips copy one.
Clip sampleClip(const QUuid& projectId) {
    Clip c;
    c.id = QUuid::createUuid();
    c.projectId = projectId;
    c.title = QStringLiteral("Hook");
    c.viralityScore = 87;
    c.category = ClipCategory::story;
    c.hookText = QStringLiteral("Listen");
    c.aiReason = QStringLiteral("Because");
    c.startTime = 12.0;
    c.endTime = 40.0;
    c.createdAt = QDateTime::currentDateTimeUtc();
    return c;
}

}  // namespace

// ---- Word timings and segments ---------------------------------------------------

TEST(TranscriptRecords, WordDecodingDefaults) {
    const char* id = "\"id\":\"6F9619FF-8B86-D011-B42D-00C04FC964FF\"";
    // A missing isWordStart and a null one both read as true, and only an explicit false turns it
    // off. A missing or null speakerID reads as no speaker.
    struct Case {
        QString extra;
        bool isWordStart;
        std::optional<qint64> speaker;
    } cases[] = {
        {QString(), true, std::nullopt},
        {QStringLiteral(",\"isWordStart\":false"), false, std::nullopt},
        {QStringLiteral(",\"isWordStart\":null"), true, std::nullopt},
        {QStringLiteral(",\"speakerID\":2"), true, 2},
        {QStringLiteral(",\"speakerID\":null"), true, std::nullopt},
    };
    for (const auto& c : cases) {
        // The row with speaker 2 builds {"id":...,"word":"hi","start":1,"end":1.5,"speakerID":2}.
        // Each extra brings its own leading comma, so an empty one still leaves valid JSON.
        const QString text = QStringLiteral("{%1,\"word\":\"hi\",\"start\":1,\"end\":1.5%2}")
                                 .arg(QLatin1String(id), c.extra);
        const auto w = WordTiming::fromJson(obj(text.toUtf8().constData()));
        EXPECT_EQ(w.isWordStart, c.isWordStart) << text.toStdString();
        EXPECT_EQ(w.speakerID, c.speaker) << text.toStdString();
        // A word without a speaker must leave the key out; writing it as null would fail here too.
        EXPECT_EQ(w.toJson().contains(QStringLiteral("speakerID")), c.speaker.has_value());
        EXPECT_EQ(w.toJson().value(QStringLiteral("id")).toString(),
                  QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    }
}

TEST(TranscriptRecords, SegmentMissingKeyFailsWholeArray) {
    auto s = TranscriptSegment::make(0, 1, QStringLiteral("hello"), 0.9F,
                                     {WordTiming::make(QStringLiteral("hello"), 0, 1)});
    for (const char* key : {"wordTimings", "confidence", "id", "text", "startTime", "endTime"}) {
        auto o = s.toJson();
        o.remove(QLatin1String(key));
        // The intact segment comes first, so a decoder that kept what it had read so far would
        // return one segment instead of throwing.
        QJsonArray array{s.toJson(), o};
        EXPECT_THROW(decodeSegments(array), json::DecodeError) << key;
    }
}

TEST(TranscriptRecords, RoundTripAndEquality) {
    auto w1 = WordTiming::make(QStringLiteral("a"), 0.0, 0.3, true, 1);
    // The negative zero is put in on purpose: it goes through the round trip and is compared with
    // plain 0.0 at the end.
    auto w2 = WordTiming::make(QStringLiteral("b"), 0.3, -0.0, false);
    TranscriptSegments list{TranscriptSegment::make(0, 1, QStringLiteral("a b"), 0.9F, {w1, w2}),
                            TranscriptSegment::make(1, 2, QStringLiteral("c"), 0.5F)};
    const auto text = QJsonDocument(encodeSegments(list)).toJson(QJsonDocument::Compact);
    const auto back = decodeSegments(QJsonDocument::fromJson(text).array());
    EXPECT_EQ(back, list);
    // JSON numbers are doubles, so the float is widened on the way out and must narrow back to the
    // very same value.
    EXPECT_EQ(back[0].confidence, 0.9F);  // single precision survives

    // Times, text and words stay the same, so this shows that the id alone makes two segments
    // differ.
    auto other = list[0];
    other.id = QUuid::createUuid();
    EXPECT_NE(other, list[0]);

    // 0.0 and -0.0 compare equal but have different bits. Equal words must hash alike, or a hash
    // container could hold both or fail to find one.
    auto zero = w2;
    zero.end = 0.0;
    EXPECT_EQ(zero, w2);
    EXPECT_EQ(qHash(zero), qHash(w2));
}

// ---- Enumerations ------------------------------------------------------------------

TEST(Enumerations, RawValuesAreExact) {
    EXPECT_EQ(fromRawValue<ExportQuality>(QStringLiteral("Low (Smaller File)")),
              ExportQuality::low);
    // Only the case differs from the stored text here, and in the next line only the length, so
    // neither folding case nor matching a prefix would pass.
    EXPECT_FALSE(fromRawValue<ExportQuality>(QStringLiteral("LOW (SMALLER FILE)")));
    EXPECT_FALSE(fromRawValue<ExportQuality>(QStringLiteral("Low")));
    EXPECT_EQ(fromRawValue<FilenamePattern>(QStringLiteral("clip_{number}")),
              FilenamePattern::numberOnly);
    EXPECT_EQ(fromRawValue<FilenamePattern>(QStringLiteral("{title}_{score}")),
              FilenamePattern::titleScore);
    EXPECT_EQ(fromRawValue<ClipCategory>(QStringLiteral("controversy")), ClipCategory::controversy);
    EXPECT_FALSE(fromRawValue<ClipCategory>(QStringLiteral("Controversy")));
    EXPECT_FALSE(fromRawValue<ClipCategory>(QStringLiteral("story ")));
    EXPECT_FALSE(fromRawValue<ExportMode>(QString()));
    EXPECT_EQ(allClipCategories().front(), ClipCategory::insight);
    EXPECT_EQ(allClipCategories().back(), ClipCategory::emotion);
    // Goes through the list itself, so a quality added to it is checked without touching this
    // test.
    for (auto q : allExportQualities()) EXPECT_EQ(fromRawValue<ExportQuality>(rawValue(q)), q);
    EXPECT_EQ(rawValue(ClipFeedback::EventType::performanceEntered),
              QStringLiteral("performance_entered"));
}

// ---- Project ---------------------------------------------------------------------

TEST(ProjectRecord, JsonRequiredAndOptionalKeys) {
    const auto p = sampleProject();
    const auto o = p.toJson();
    EXPECT_EQ(Project::fromJson(o), p);
    // The sample sets no chapters, and an unset optional is left out instead of being written as
    // null.
    EXPECT_FALSE(o.contains(QStringLiteral("chaptersJSON")));

    // Each key is tried twice on a fresh copy, once removed and once null, so exactly one key is
    // at fault whenever the decoder has to throw.
    for (const char* key : {"id", "title", "sourceVideoURL", "duration", "createdAt", "updatedAt",
                            "removeFillerWords", "editingMediaStatus", "cfrMasterStatus"}) {
        auto missing = o;
        missing.remove(QLatin1String(key));
        EXPECT_THROW(Project::fromJson(missing), json::DecodeError) << key;
        auto null = o;
        null.insert(QLatin1String(key), QJsonValue::Null);
        EXPECT_THROW(Project::fromJson(null), json::DecodeError) << key;
    }
    auto nullOptional = o;
    // The sample has a thumbnail path, so the null replaces a real value and must read as absent.
    nullOptional.insert(QStringLiteral("thumbnailPath"), QJsonValue::Null);
    EXPECT_FALSE(Project::fromJson(nullOptional).thumbnailPath);
    auto wrongType = o;
    // A number written as text is not converted: "12" has to fail, not become 12 seconds.
    wrongType.insert(QStringLiteral("duration"), QStringLiteral("12"));
    EXPECT_THROW(Project::fromJson(wrongType), json::DecodeError);
}

TEST(ProjectRecord, EqualityAndColumns) {
    auto a = sampleProject();
    auto b = a;
    // The sample sets this date, so clearing it leaves a present value against an absent one.
    b.editingMediaCreatedAt.reset();
    EXPECT_NE(a, b);
    b = a;
    b.duration = a.duration;
    EXPECT_EQ(qHash(a), qHash(b));
    // Adding or removing a column changes this count, which makes such a change a deliberate one.
    EXPECT_EQ(Project::allColumns().size(), 24U);
    EXPECT_EQ(rawValue(Project::Column::chaptersJSON), QStringLiteral("chaptersJSON"));
    EXPECT_EQ(fromRawValue<Project::Column>(QStringLiteral("cfrMasterStatus")),
              Project::Column::cfrMasterStatus);
    EXPECT_FALSE(fromRawValue<Project::Column>(QStringLiteral("CfrMasterStatus")));
}

TEST(ProjectRecord, PlaybackSource) {
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("cfr_master.mp4"));
    auto p = sampleProject();
    p.cfrMasterURL = master;
    p.cfrMasterStatus = QStringLiteral("ready");
    // The status already says ready, but the file does not exist yet, so the path falls back to
    // the source video.
    EXPECT_EQ(p.playbackSourcePath(), p.sourceVideoURL);  // master file missing
    // An empty file is enough: the choice depends on the file being there, not on its content.
    QFile f(master);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(p.playbackSourceURL(), QUrl::fromLocalFile(master));
    // The master file now exists, so from here on the status alone decides, and it must match
    // "ready" in exact case.
    p.cfrMasterStatus = QStringLiteral("Ready");
    EXPECT_EQ(p.playbackSourcePath(), p.sourceVideoURL);
    p.cfrMasterStatus = QStringLiteral("failed");
    EXPECT_EQ(p.playbackSourcePath(), p.sourceVideoURL);
}

TEST(ProjectRecord, FormatMinutesSeconds) {
    // Seconds are rounded before they are split: 59.5 becomes 60 and shows as 1:00, where cutting
    // off would show 0:59. Minutes run on past the hour, so 3725 is 62 times 60 plus 5, or 62:05.
    // Negative, NaN and infinite input shows as 0:00.
    const std::pair<double, const char*> cases[] = {
        {59.5, "1:00"},
        {-3, "0:00"},
        {3600, "60:00"},
        {3725, "62:05"},
        {0, "0:00"},
        {65, "1:05"},
        {750, "12:30"},
        {0.49, "0:00"},
        {std::nan(""), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(formatMinutesSeconds(seconds), QLatin1String(text)) << seconds;
    }
}

TEST(ProjectRecord, SortByUpdatedAtIsStable) {
    std::vector<Project> empty;
    sortProjectsByUpdatedAt(empty);
    EXPECT_TRUE(empty.empty());
    const auto base = QDateTime::currentDateTimeUtc();
    std::vector<Project> list;
    for (int i = 0; i < 4; ++i) {
        auto p = sampleProject();
        p.title = QString::number(i);
        // Offsets for titles 0 to 3 are -5, 0, 0 and 100 seconds. Newest first gives 3, then the
        // tied 1 and 2 in the order they were added, then 0; an unstable sort could swap the tied
        // pair.
        p.updatedAt = base.addSecs(i == 3 ? 100 : (i == 0 ? -5 : 0));
        list.push_back(p);
    }
    sortProjectsByUpdatedAt(list);
    QStringList order;
    for (const auto& p : list) order << p.title;
    EXPECT_EQ(order, QStringList({"3", "1", "2", "0"}));
}

// ---- Clip ------------------------------------------------------------------------

TEST(ClipRecord, JsonRequiredKeysAndCategory) {
    const auto c = sampleClip(QUuid::createUuid());
    const auto o = c.toJson();
    // Counts the keys written for this sample, so a key that is added or dropped is noticed even
    // if the round trip below still holds.
    EXPECT_EQ(o.size(), 14);
    EXPECT_EQ(Clip::fromJson(o), c);
    auto missing = o;
    missing.remove(QStringLiteral("isMontage"));
    EXPECT_THROW(Clip::fromJson(missing), json::DecodeError);
    auto capital = o;
    capital.insert(QStringLiteral("category"), QStringLiteral("Story"));
    EXPECT_THROW(Clip::fromJson(capital), json::DecodeError);
    auto noSalient = o;
    EXPECT_FALSE(Clip::fromJson(noSalient).salientX);
    auto fractional = o;
    // The score is a whole number, and a fraction is refused instead of being cut to 12.
    fractional.insert(QStringLiteral("viralityScore"), 12.5);
    EXPECT_THROW(Clip::fromJson(fractional), json::DecodeError);
}

TEST(ClipRecord, EffectiveDurationAndFillerCuts) {
    auto c = sampleClip(QUuid::createUuid());
    // 12.05 minus 12.0 is 0.05 seconds, which is raised to the minimum of 0.1. The reversed range
    // after it, at minus 1 second, ends at the same minimum.
    c.startTime = 12.0;
    c.endTime = 12.05;
    EXPECT_DOUBLE_EQ(c.effectiveDuration(), 0.1);
    c.endTime = 11.0;
    EXPECT_DOUBLE_EQ(c.effectiveDuration(), 0.1);
    // Gives a plain length of 30 seconds, the value the rows below fall back to when there are no
    // usable cuts.
    c.endTime = 42.0;

    // In the second row the part from 0 to 4 counts 4 seconds and the reversed one from 6 to 5
    // counts nothing; adding it as minus 1 would give 3. An empty list, missing keys and text that
    // is not JSON all mean no cuts, so the full 30 seconds remain.
    struct Case {
        std::optional<QString> json;
        bool hasCuts;
        double duration;
    } cases[] = {
        {std::nullopt, false, 30.0},
        {QStringLiteral("{\"keepSegments\":[{\"start\":0,\"end\":4},{\"start\":6,\"end\":5}],"
                        "\"removedCount\":2,\"usesEditorLexicon\":false}"),
         true, 4.0},
        {QStringLiteral("{\"keepSegments\":[],\"removedCount\":0,\"usesEditorLexicon\":false}"),
         false, 30.0},
        {QStringLiteral("{}"), false, 30.0},
        {QStringLiteral("not json"), false, 30.0},
    };
    for (const auto& k : cases) {
        c.fillerCutJSON = k.json;
        EXPECT_EQ(c.hasFillerCuts(), k.hasCuts) << k.json.value_or("none").toStdString();
        EXPECT_DOUBLE_EQ(c.effectiveDuration(), k.duration);
    }
    // The sum itself has no 0.1 minimum; that belongs to effectiveDuration.
    EXPECT_DOUBLE_EQ(FillerCutPlan::keptDuration({}), 0.0);
}

TEST(ClipRecord, DecodedRationaleNeverFails) {
    auto c = sampleClip(QUuid::createUuid());
    for (const char* text : {"null", "", "{\"contentType\":\"speech\"}", "[1]"}) {
        c.rationaleJSON = QString::fromUtf8(text);
        EXPECT_FALSE(c.decodedRationale()) << text;
    }
    // An empty signals list is enough, but the key must be there: the third text in the loop above
    // lacks it and decodes to nothing.
    c.rationaleJSON = QStringLiteral("{\"signals\":[],\"contentType\":\"music\"}");
    ASSERT_TRUE(c.decodedRationale());
    EXPECT_EQ(c.decodedRationale()->contentType, ClipRationale::ContentType::music);
}

TEST(ClipRecord, EqualityIncludesOptionals) {
    auto a = sampleClip(QUuid::createUuid());
    auto b = a;
    // The sample leaves salientY unset, so an absent value is compared with a present one.
    b.salientY = 0.5;
    EXPECT_NE(a, b);
    a.salientX = std::nan("");
    // A straight copy still differs, so equality cannot be used to show that a clip holding NaN is
    // unchanged.
    b = a;
    EXPECT_NE(a, b);  // NaN is never equal
}

// ---- Rationale -------------------------------------------------------------------

TEST(Rationale, DecodingRules) {
    EXPECT_FALSE(ClipRationale::fromJSON(QStringLiteral("{\"signals\":[]}")));
    EXPECT_FALSE(
        ClipRationale::fromJSON(QStringLiteral("{\"signals\":[],\"contentType\":\"Speech\"}")));
    // The signal has four keys, while the signals built further down take five values. One
    // incomplete signal makes the whole rationale unreadable; it is not just dropped from the
    // list.
    EXPECT_FALSE(ClipRationale::fromJSON(QStringLiteral(
        "{\"signals\":[{\"name\":\"a\",\"score\":1,\"description\":\"d\",\"emoji\":\"e\"}],"
        "\"contentType\":\"speech\"}")));
    const auto r =
        ClipRationale::fromJSON(QStringLiteral("{\"signals\":[],\"contentType\":\"music\"}"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->activityLabel || r->motionScore || r->llmEmojis || r->internalShotCount);
    const auto o = r->toJson();
    // QJsonObject returns its keys sorted, so the order here is alphabetical and says nothing
    // about the order of writing.
    EXPECT_EQ(o.keys(), QStringList({"contentType", "signals"}));
    ClipRationale full = *r;
    // The emoji lies outside ASCII, so the comparison also covers the encoding of the text on its
    // way out and back.
    full.llmEmojis = std::vector<ClipRationale::LLMEmoji>{{"🔥", "hot take"}};
    full.internalShotCount = 3;
    full.promptMatchReason = QStringLiteral("matches");
    EXPECT_EQ(ClipRationale::fromJSON(full.toJsonText()), full);
    EXPECT_EQ(qHash(*ClipRationale::fromJSON(full.toJsonText())), qHash(full));
}

TEST(Rationale, StrongestSignalAndHighlights) {
    ClipRationale r;
    // The label is set but empty, and it must not add an empty phrase.
    r.activityLabel = QString();
    EXPECT_EQ(r.highlightPhrases(), QString());
    // The second and third signals tie at 0.9, and the earlier one has to win.
    r.signalList = {
        {"a", 0.8, "first", "x", 1}, {"b", 0.9, "second", "x", 1}, {"c", 0.9, "third", "x", 1}};
    EXPECT_EQ(r.strongestSignal()->name, QStringLiteral("b"));
    EXPECT_EQ(r.highlightPhrases(), QStringLiteral("second"));
    r.activityLabel = QStringLiteral("Cooking");
    r.promptMatchReason = QStringLiteral("Matches pasta");
    // The phrases are the activity label, the description of the strongest signal and the prompt
    // match, joined by ". " with no full stop at the end.
    EXPECT_EQ(r.highlightPhrases(), QStringLiteral("Cooking. second. Matches pasta"));
}

TEST(Rationale, SignalExplanationTiersAndOrder) {
    auto all = [](double v) { return ClipRationale::signalExplanation(v, v, v, v, v, v, v, v, v); };
    // 0.7 is the lowest value tested with the top wording. Below, 0.4 still gets the middle
    // wording and 0.39 drops to the last, so comparing with "greater than" instead of "at least"
    // would fail.
    const auto high = all(0.7);
    EXPECT_EQ(high.signalList.size(), 9U);
    EXPECT_EQ(high.signalList[0].description,
              QStringLiteral("Complete, self-contained idea with natural conclusion"));
    EXPECT_EQ(all(0.4).signalList[0].description, QStringLiteral("Mostly complete thought"));
    EXPECT_EQ(all(0.39).signalList[0].description,
              QString::fromUtf8("Incomplete — segment may be cut mid-idea"));
    EXPECT_EQ(all(std::nan("")).signalList.size(), 9U);

    QStringList order;
    for (const auto& s : high.signalList) order << s.name;
    EXPECT_EQ(order, QStringList({"Thought Completeness", "Profundity", "Hook Strength",
                                  "Standalone Clarity", "Quotability", "Emotional Resonance",
                                  "Topic Relevance", "Narrative Arc", "Information Density"}));
    order.clear();
    for (const auto& s : all(0).signalList) order << s.name;
    // The inputs are equal again, yet Quotability is now third where 0.7 had Hook Strength, so the
    // order among equal inputs changes with their value.
    EXPECT_EQ(order.mid(0, 3), QStringList({"Thought Completeness", "Profundity", "Quotability"}));
    EXPECT_EQ(high.completenessScore, 0.7);
    EXPECT_EQ(high.contentType, ClipRationale::ContentType::speech);
    // Topic relevance (6th argument) feeds the last table row.
    const auto topic = ClipRationale::signalExplanation(0, 0, 0, 0, 0, 0.9, 0, 0, 0);
    // With the other eight inputs at 0, the one strong signal has to move to the front, and its
    // emoji with it.
    EXPECT_EQ(topic.signalList[0].name, QStringLiteral("Topic Relevance"));
    EXPECT_EQ(topic.signalList[0].emoji, QString::fromUtf8("🎯"));
}

// ---- Scored moments --------------------------------------------------------------

TEST(ScoredMoments, EntryToMoment) {
    // The end lies before the start, and neither the decoder nor the conversion objects. The
    // keyframe is the midpoint, (10 + 4) / 2 = 7.
    auto minimal = MontagePoolEntry::fromJson(
        obj("{\"startTime\":10,\"endTime\":4,\"viralityScore\":0.5,\"motionScore\":0.9}"));
    const auto m = minimal.toScoredMoment();
    EXPECT_DOUBLE_EQ(m.segment.coherenceScore, 0.5);
    EXPECT_DOUBLE_EQ(m.segment.transformationScore, 0.0);
    EXPECT_DOUBLE_EQ(m.segment.keyframeTime, 7.0);
    EXPECT_EQ(m.rationale.contentType, ClipRationale::ContentType::mixed);
    QStringList names;
    for (const auto& s : m.rationale.signalList) names << s.name;
    EXPECT_EQ(names, QStringList({"Motion Intensity", "Visual Saliency", "Audio Energy"}));
    // The entry gives no audio score, and the audio signal is still present with a middle wording.
    EXPECT_EQ(m.rationale.signalList[2].description, QStringLiteral("Moderate audio activity"));

    // Giving a transformation score adds a fourth signal; without one there were three.
    minimal.transformationScore = 0.7;
    minimal.viralityScore = 0.8;
    const auto four = minimal.toScoredMoment();
    ASSERT_EQ(four.rationale.signalList.size(), 4U);
    // Looks signals up by name because their position depends on the scores.
    for (const auto& s : four.rationale.signalList) {
        if (s.name == QLatin1String("Transformation")) {
            EXPECT_EQ(
                s.description,
                QString::fromUtf8("Strong before/after transformation — highly satisfying reveal"));
        }
        if (s.name == QLatin1String("Visual Saliency")) {
            EXPECT_EQ(
                s.description,
                QString::fromUtf8("Extremely high visual attention — dominant on-screen subject"));
        }
    }

    MontagePoolEntry tie;
    tie.viralityScore = 0.4;
    tie.audioTextureScore = 0.5;
    // NaN has no place in an ordinary comparison, so the sort must treat it on purpose: this
    // signal ends up third and reads as mostly static.
    tie.motionScore = std::nan("");
    const auto tied = tie.toScoredMoment();
    EXPECT_EQ(tied.rationale.signalList[0].name, QStringLiteral("Visual Saliency"));
    EXPECT_EQ(tied.rationale.signalList[1].name, QStringLiteral("Audio Texture"));
    EXPECT_EQ(tied.rationale.signalList[2].description,
              QString::fromUtf8("Mostly static — works for ASMR or reaction content"));
}

TEST(ScoredMoments, PoolJsonAndConversions) {
    ScoredMoment m;
    // The values are matched by position, so reordering the fields of the segment would shift them
    // without a compile error where the types agree. The 0.2 is the one expected back as the
    // transformation score.
    m.segment = {1, 5, std::nullopt, 0.9, 0.7, 0.2, 0.3, 4, 2, QByteArray("fp")};
    m.viralityScore = 0.6;
    m.rationale.motionScore = 0.8;
    m.rationale.contentType = ClipRationale::ContentType::asmr;
    const auto e = m.toPoolEntry();
    // The 0.8 comes from the rationale, not from the segment.
    EXPECT_DOUBLE_EQ(e.motionScore, 0.8);
    EXPECT_DOUBLE_EQ(*e.transformationScore, 0.2);
    EXPECT_FALSE(e.audioTextureScore);
    EXPECT_FALSE(e.toJson().contains(QStringLiteral("activityLabel")));
    EXPECT_EQ(*e.contentType, ClipRationale::ContentType::asmr);

    // Two good entries come before the broken one, so returning the readable part would be caught.
    QJsonArray bad{e.toJson(), e.toJson()};
    auto broken = e.toJson();
    broken.insert(QStringLiteral("contentType"), QStringLiteral("vlog"));
    bad.append(broken);
    EXPECT_THROW(decodePoolEntries(bad), json::DecodeError);
    auto nullLabel = e.toJson();
    nullLabel.insert(QStringLiteral("activityLabel"), QJsonValue::Null);
    EXPECT_FALSE(MontagePoolEntry::fromJson(nullLabel).activityLabel);

    ScoredMoment none;
    // A moment without signals gets the neutral 0.5 for both scores.
    EXPECT_DOUBLE_EQ(none.toScoredTimeRange().visualScore, 0.5);
    EXPECT_DOUBLE_EQ(none.toScoredTimeRange().audioScore, 0.5);
    none.rationale.signalList = {{"Audio Texture", 0.9, "", "", 0.2},
                                 {"Audio Energy", 0.1, "", "", 0.2}};
    // The result must be the 0.9 of Audio Texture, neither the 0.1 of Audio Energy nor their mean
    // of 0.5.
    EXPECT_DOUBLE_EQ(none.toScoredTimeRange().audioScore, 0.9);
    EXPECT_FALSE(none.toScoredTimeRange().salientX);
}

// ---- Framing -----------------------------------------------------------------------

TEST(Framing, ZoomAndPixels) {
    // Zooming divides, so results can be off in the last digits and are compared within 1e-9.
    auto near = [](const CropRect& a, const CropRect& b) {
        return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9 &&
               std::fabs(a.width - b.width) < 1e-9 && std::fabs(a.height - b.height) < 1e-9;
    };
    const CropRect r{0.3, 0.2, 0.5, 0.5};
    // A zoom this close to 1 returns the very same rectangle, hence the exact comparison; NaN is
    // treated as no zoom.
    EXPECT_EQ(r.zoomed(1.001), r);
    EXPECT_EQ(r.zoomed(std::nan("")), r);
    // Zooming by 2 halves each side around the centre: 0.5 minus half of 0.5 gives 0.25.
    EXPECT_TRUE(near(CropRect{0, 0, 1, 1}.zoomed(2), {0.25, 0.25, 0.5, 0.5}));
    EXPECT_TRUE(near(CropRect{0.4, 0, 0.2, 1}.zoomed(2), {0.45, 0.25, 0.1, 0.5}));
    // The centre is at x 1.0, so a width of 0.1 would reach from 0.95 to 1.05. It is pushed back
    // to 0.9 to stay in the frame, while y needs no push and keeps its centre at 0.6.
    EXPECT_TRUE(near(CropRect{0.9, 0.5, 0.2, 0.2}.zoomed(2), {0.9, 0.55, 0.1, 0.1}));
    EXPECT_TRUE(
        near(CropRect{0.95, 0, 0.1, 1}.zoomed(1.5), {1 - 0.1 / 1.5, 1.0 / 6, 0.1 / 1.5, 2.0 / 3}));
    // Fractions are cut off: 0.25 of 1919 is 479.75 and gives 479, and 0.5 of 1079 is 539.5 and
    // gives 539. Rounding would give 480 and 540.
    EXPECT_EQ((CropRect{0.25, 0.1, 0.5, 0.5}.pixelRect(1919, 1079)),
              (CropRect::PixelRect{479, 107, 959, 539}));
    // Converting NaN to an integer is undefined in C++, so it has to be replaced before the
    // conversion.
    EXPECT_EQ((CropRect{std::nan(""), 0, 1, 1}.pixelRect(100, 100).x), 0);
}

TEST(Framing, ReframeDataReading) {
    const ClipReframeData defaults;
    for (const auto& text : {std::optional<QString>(), std::optional<QString>(QString()),
                             std::optional<QString>(QStringLiteral("nope"))}) {
        EXPECT_EQ(ClipReframeData::fromJSON(text), defaults);
    }
    // Four bare numbers at the top level are taken as the primary crop, and the remaining fields
    // keep their defaults.
    const auto bare = ClipReframeData::fromJSON(
        QStringLiteral("{\"x\":0.1,\"y\":0.2,\"width\":0.3,\"height\":0.4}"));
    EXPECT_EQ(bare.primaryCrop, (CropRect{0.1, 0.2, 0.3, 0.4}));
    EXPECT_EQ(bare.speakerAColorHex, QStringLiteral("#00D9FF"));

    const QString crop =
        QStringLiteral("\"primaryCrop\":{\"x\":0,\"y\":0,\"width\":0.5,\"height\":1}");
    // The crop is half the frame wide, so a result of fullFrame shows that the whole text was
    // rejected and not only the extra part.
    auto read = [&](const QString& extra) {
        return ClipReframeData::fromJSON(QStringLiteral("{%1%2}").arg(crop, extra));
    };
    // The flag picks the stacked layout only when no layoutMode is given; in the next check both
    // are present and layoutMode wins.
    EXPECT_EQ(read(",\"isDualSpeakerMode\":true").layoutMode, ReframeLayoutMode::stackedInterview);
    EXPECT_EQ(read(",\"layoutMode\":\"sideBySide\",\"isDualSpeakerMode\":false").layoutMode,
              ReframeLayoutMode::sideBySide);
    // An unknown layout throws away the valid crop as well.
    EXPECT_EQ(read(",\"layoutMode\":\"grid\"").primaryCrop, CropRect::fullFrame());
    // Numbers out of range are clamped instead of rejected: zooms to between 1 and 5, the ease
    // duration to between 0.2 and 0.35.
    const auto clamped = read(",\"speakerAZoom\":0.5,\"speakerBZoom\":9,\"easeDuration\":1");
    EXPECT_EQ(clamped.speakerAZoom, 1.0);
    EXPECT_EQ(clamped.speakerBZoom, 5.0);
    EXPECT_EQ(clamped.easeDuration, 0.35);
    EXPECT_EQ(read(",\"easeDuration\":0.1").easeDuration, 0.2);
    EXPECT_EQ(read(",\"speakerAName\":7").primaryCrop, CropRect::fullFrame());  // wrong type

    // Surrounding space is trimmed, one leading # is optional, and six hex digits must remain,
    // which come back in upper case. The fallback is not a valid colour itself, so it cannot be
    // mistaken for a parsed one, and it is returned as given.
    const std::pair<std::optional<QString>, QString> colours[] = {
        {QStringLiteral(" 00d9ff \n"), QStringLiteral("#00D9FF")},
        {QStringLiteral("#abcdef"), QStringLiteral("#ABCDEF")},
        {QStringLiteral("#12345G"), QStringLiteral("#FALLBK")},
        {QStringLiteral("#ABC"), QStringLiteral("#FALLBK")},
        {QStringLiteral("##123456"), QStringLiteral("#FALLBK")},
        {std::nullopt, QStringLiteral("#FALLBK")},
    };
    for (const auto& [in, out] : colours)
        EXPECT_EQ(parseHexColor(in, QStringLiteral("#FALLBK")), out);
}

TEST(Framing, ReframeDataWriting) {
    ClipReframeData d;
    d.layoutMode = ReframeLayoutMode::sideBySide;
    ReframeTimelineSegment s;
    s.id = QUuid::createUuid();
    s.endTime = 3;
    s.trigger = ReframeSegmentTrigger::faceChange;
    s.enterTransition = ReframeTransitionStyle::ease;
    d.timelineSegments.push_back(s);
    const auto o = d.toJson();
    EXPECT_EQ(o.size(), 14);
    // The test sets only the layout, so the flag is derived from it on writing: true for side by
    // side, false for single below.
    EXPECT_TRUE(o.value(QStringLiteral("isDualSpeakerMode")).toBool());
    EXPECT_EQ(ClipReframeData::fromJSON(d.toJsonText()), d);
    EXPECT_EQ(qHash(ClipReframeData::fromJSON(d.toJsonText())), qHash(d));
    d.layoutMode = ReframeLayoutMode::single;
    EXPECT_FALSE(d.toJson().value(QStringLiteral("isDualSpeakerMode")).toBool());

    auto badSegment = d.toJson();
    // An empty object is not a valid segment, and one such segment resets the data to its
    // defaults, crop and layout included.
    badSegment.insert(QStringLiteral("timelineSegments"), QJsonArray{QJsonObject{}});
    EXPECT_EQ(ClipReframeData::fromJSON(json::toText(badSegment)), ClipReframeData());
}
