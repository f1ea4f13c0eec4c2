/*
 * Tests the library's lookups, its edits and the reading of stored documents. The helpers build
 * small libraries with fresh ids, and stored documents are made by serialising such a library and
 * then altering single keys, so each case differs from a good document in one known way. Decoding
 * is covered by a table that pairs each document with its expected outcome, kit count and active
 * id.
 */
#include "brandkit/brand_kit_library.h"

#include "core/record_coding.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace vantorel::brandkit;
using Outcome = BrandKitLibrary::DecodeOutcome;

namespace {

// A fresh id is needed because makeDefault gives its kit the fixed defaultKitID; without it, two
// kits in one library would count as the same kit.
BrandKit kitNamed(const QString& name) {
    BrandKit kit = BrandKit::makeDefault();
    kit.id = QUuid::createUuid();
    kit.name = name;
    return kit;
}

// The list must hold at least one kit, since the first becomes the active one.
BrandKitLibrary libraryOf(std::initializer_list<BrandKit> kits) {
    BrandKitLibrary library;
    library.kits = kits;
    library.activeKitID = library.kits.front().id;
    return library;
}

QByteArray text(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

}  // namespace

TEST(BrandKitLibrary, ActiveKitFallsBackToTheFirstThenTheDefault) {
    BrandKitLibrary library = libraryOf({kitNamed("A"), kitNamed("B")});
    // The second kit is made active so that finding it by id cannot be confused with the fallback
    // to the first.
    library.activeKitID = library.kits[1].id;
    EXPECT_EQ(library.activeKit().name, "B");
    library.activeKitID = QUuid::createUuid();
    EXPECT_EQ(library.activeKit().name, "A");
    EXPECT_EQ(BrandKitLibrary{}.activeKit().id, BrandKit::defaultKitID());
}

TEST(BrandKitLibrary, UpsertStampsAndReplacesOrAppends) {
    BrandKitLibrary library = libraryOf({kitNamed("A")});
    BrandKit changed = library.kits[0];
    changed.name = "A2";
    // Set to 1970 so that a stamp at or after "before" can only come from upsertKit.
    changed.updatedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    library.upsertKit(changed);
    ASSERT_EQ(library.kits.size(), 1U);
    EXPECT_EQ(library.kits[0].name, "A2");
    EXPECT_GE(library.kits[0].updatedAt, before);
    // An id the library does not hold yet, so this call takes the append path.
    library.upsertKit(kitNamed("B"));
    ASSERT_EQ(library.kits.size(), 2U);
    EXPECT_EQ(library.kits[1].name, "B");
}

TEST(BrandKitLibrary, RemoveNeverTakesTheLastKit) {
    BrandKitLibrary single = libraryOf({kitNamed("A")});
    const BrandKitLibrary before = single;
    // The id does exist here; the refusal comes from the kit count, and the comparison below shows
    // that the active id is untouched too.
    EXPECT_FALSE(single.removeKit(single.kits[0].id));
    EXPECT_EQ(single, before);

    BrandKitLibrary three = libraryOf({kitNamed("A"), kitNamed("B"), kitNamed("C")});
    three.activeKitID = three.kits[1].id;
    // Three kits pass the count check, so this covers the other refusal, an id that is not found.
    EXPECT_FALSE(three.removeKit(QUuid::createUuid()));
    const auto removed = three.removeKit(three.kits[1].id);
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->name, "B");
    // B was active and second; once it is gone the first kit, A, takes over.
    EXPECT_EQ(three.activeKitID, three.kits[0].id);
}

TEST(BrandKitLibrary, AllCustomFontsKeepsTheFirstOfEachId) {
    const BrandCustomFont shared{QUuid::createUuid(), "S", "/f/s.ttf", "S", true};
    const BrandCustomFont own{QUuid::createUuid(), "O", "/f/o.ttf", "O", false};
    BrandKit a = kitNamed("A");
    a.customFonts = {shared};
    BrandKit b = kitNamed("B");
    b.customFonts = {shared, own};
    // The two kits hold three entries, shared, shared and own, which come out as two in the order
    // first met.
    const auto fonts = libraryOf({a, b}).allCustomFonts();
    ASSERT_EQ(fonts.size(), 2U);
    EXPECT_EQ(fonts[0].id, shared.id);
    EXPECT_EQ(fonts[1].id, own.id);
}

TEST(BrandKitLibrary, StoredDocumentTable) {
    const BrandKit a = kitNamed("A");
    const BrandKit b = kitNamed("B");
    const BrandKitLibrary two = [&] {
        BrandKitLibrary l = libraryOf({a, b});
        // The second kit is active, so a fallback to the first one shows up as a different id in
        // the table.
        l.activeKitID = b.id;
        return l;
    }();
    QJsonObject badKit = a.toJson();
    badKit.insert("autoTransition", "spin");  // written by a newer version
    QJsonObject withBadKit = two.toJson();
    // The bad kit sits in the middle, which proves that reading goes on after a failure.
    withBadKit.insert("kits", QJsonArray{a.toJson(), badKit, b.toJson()});
    QJsonObject noActive = two.toJson();
    noActive.remove("activeKitID");
    QJsonObject strangeActive = two.toJson();
    // A well-formed id that matches neither kit, unlike the removed key above: it parses, so it
    // does not count as a repair.
    strangeActive.insert("activeKitID", vantorel::core::coding::uuidText(QUuid::createUuid()));
    QJsonObject emptyKits = two.toJson();
    emptyKits.insert("kits", QJsonArray{});
    // The active id is still valid here, but with no readable kit left the result is the default
    // library and its id.
    QJsonObject allBad = two.toJson();
    allBad.insert("kits", QJsonArray{badKit});

    // An active of nullopt means the row does not check the id; "kits" is the count after
    // decoding, so fallbacks to the default library expect 1.
    struct Case {
        const char* name;
        QByteArray document;
        Outcome outcome;
        int kits;
        std::optional<QUuid> active;
    } cases[] = {
        {"a library as stored", text(two.toJson()), Outcome::library, 2, b.id},
        {"one bad kit is skipped", text(withBadKit), Outcome::repairedLibrary, 2, b.id},
        {"missing active id: the first kit", text(noActive), Outcome::repairedLibrary, 2, a.id},
        {"active id naming no kit loads unchanged", text(strangeActive), Outcome::library, 2,
         std::nullopt},
        {"no kits: the default library", text(emptyKits), Outcome::library, 1,
         BrandKit::defaultKitID()},
        {"only bad kits", text(allBad), Outcome::unreadable, 1, BrandKit::defaultKitID()},
        {"not JSON", "{{{", Outcome::unreadable, 1, BrandKit::defaultKitID()},
        {"a JSON array", "[1,2]", Outcome::unreadable, 1, BrandKit::defaultKitID()},
        {"a legacy kit", text(a.toJson()), Outcome::legacyKit, 1, a.id},
    };
    for (const auto& c : cases) {
        // Names the table row in the failure message, since the rows share the same expectations.
        SCOPED_TRACE(c.name);
        const auto decoded = BrandKitLibrary::decodeStored(c.document);
        EXPECT_EQ(decoded.outcome, c.outcome);
        EXPECT_EQ(decoded.library.kits.size(), static_cast<size_t>(c.kits));
        if (c.active) {
            EXPECT_EQ(decoded.library.activeKitID, *c.active);
        }
    }
    EXPECT_EQ(BrandKitLibrary::decodeStored(text(withBadKit)).skippedKits, 1);
    // Equality of the whole value shows that writing and strictly undamaged reading lose nothing,
    // the kits' own fields included.
    EXPECT_EQ(BrandKitLibrary::decodeStored(text(two.toJson())).library, two);
}

TEST(BrandKitLibrary, LegacyKitNameAndCaptionStyle) {
    // Three spaces, a name that is blank only after trimming.
    BrandKit legacy = kitNamed("   ");
    legacy.primaryColorHex = "#0A0B0C";
    legacy.defaultCaptionStyle.position = vantorel::captions::CaptionPosition::top;
    legacy.defaultCaptionStyle.textColorHex = "#FFFFFF";
    const auto decoded = BrandKitLibrary::decodeStored(text(legacy.toJson()));
    ASSERT_EQ(decoded.outcome, Outcome::legacyKit);
    const BrandKit kit = decoded.library.activeKit();
    EXPECT_EQ(kit.name, "Default");
    EXPECT_EQ(kit.id, legacy.id);
    // The text colour went in as #FFFFFF and comes back as the kit's primary colour, while the
    // position set above survives: the style is rebuilt from the kit on top of the stored one.
    EXPECT_EQ(kit.defaultCaptionStyle.textColorHex, "#0A0B0C");
    EXPECT_EQ(kit.defaultCaptionStyle.position, vantorel::captions::CaptionPosition::top);

    // A name with visible text keeps its outer spaces; trimming only decides whether it is blank.
    legacy.name = " Acme ";
    EXPECT_EQ(BrandKitLibrary::decodeStored(text(legacy.toJson())).library.kits[0].name, " Acme ");
}

TEST(BrandKitLibrary, NormaliseGivesAtLeastOneKitAndAValidActiveId) {
    BrandKitLibrary empty;
    empty.normalise();
    ASSERT_EQ(empty.kits.size(), 1U);
    EXPECT_EQ(empty.activeKitID, BrandKit::defaultKitID());
    // The second half covers a filled library: the kits stay and only the stray active id is
    // replaced.
    BrandKitLibrary stray = libraryOf({kitNamed("A"), kitNamed("B")});
    stray.activeKitID = QUuid::createUuid();
    stray.normalise();
    EXPECT_EQ(stray.activeKitID, stray.kits[0].id);
}
