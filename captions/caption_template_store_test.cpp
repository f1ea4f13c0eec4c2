/*
 * Exercises the template store through real QSettings: the empty state, replacing by name, ids
 * after deletion, partly filled styles and an unreadable list. Tests prepare data through the
 * store or by writing the raw key, then check what the store reads back.
 */
#include "captions/caption_template_store.h"

#include <QJsonDocument>
#include <QSettings>

#include <gtest/gtest.h>

using namespace vantorel::captions;
namespace Store = vantorel::captions::CaptionTemplateStore;

namespace {
// Settings outlast a single test, so both keys are removed before each one; otherwise templates
// from an earlier test would change the counts and positions checked here.
class CaptionTemplateStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings;
        settings.remove(Store::kSettingsKey);
        settings.remove(Store::kUnreadableBackupKey);
    }
};
}  // namespace

TEST_F(CaptionTemplateStoreTest, EmptyWhenNothingStored) {
    EXPECT_TRUE(Store::loadTemplates().empty());
    EXPECT_FALSE(Store::style(QUuid::createUuid()).has_value());
}

TEST_F(CaptionTemplateStoreTest, AddReplacesByExactName) {
    const CaptionStyle first = CaptionStyle::preset(CaptionPreset::viral);
    const CaptionStyle second = CaptionStyle::preset(CaptionPreset::neon);
    Store::addTemplate("Other", CaptionStyle{});
    Store::addTemplate("Bold", first);
    // New templates are appended, so the last entry is "Bold" and its id can be compared after the
    // replacement.
    const QUuid id = Store::loadTemplates().back().id;
    Store::addTemplate("Bold", second);
    // Differs only in case, so it must become a third entry instead of replacing "Bold".
    Store::addTemplate("bold", first);

    const auto templates = Store::loadTemplates();
    ASSERT_EQ(templates.size(), 3U);
    EXPECT_EQ(templates[1].name, "Bold");
    EXPECT_EQ(templates[1].id, id);
    EXPECT_EQ(Store::style(id), second);
    EXPECT_EQ(templates[2].name, "bold");
    EXPECT_EQ(Store::style(templates[2].id), first);
}

// An id belongs to one stored entry, not to its name: once the entry is gone, adding the same name
// creates a fresh id.
TEST_F(CaptionTemplateStoreTest, DeleteThenAddGivesNewId) {
    Store::addTemplate("Mine", CaptionStyle{});
    const QUuid id = Store::loadTemplates().front().id;
    auto list = Store::loadTemplates();
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& t) { return t.id == id; }),
               list.end());
    Store::saveTemplates(list);
    Store::addTemplate("Mine", CaptionStyle{});
    ASSERT_EQ(Store::loadTemplates().size(), 1U);
    EXPECT_NE(Store::loadTemplates().front().id, id);
}

TEST_F(CaptionTemplateStoreTest, StoredStylesDecodeWithPerKeyDefaults) {
    CaptionStyle style = CaptionStyle::preset(CaptionPreset::karaoke);
    QJsonObject partial = style.toJson();
    partial.remove("isItalic");  // added after the first version: takes its default
    QJsonObject broken = style.toJson();
    broken.remove("isFontBold");  // required
    const QUuid good = QUuid::createUuid();
    const QUuid bad = QUuid::createUuid();
    Store::saveTemplates({{good, "Partial", QString::fromUtf8(QJsonDocument(partial).toJson())},
                          {bad, "Broken", QString::fromUtf8(QJsonDocument(broken).toJson())}});
    // Equality with the full preset also requires that the default for the removed key matches the
    // preset's own value.
    EXPECT_EQ(Store::style(good), style);
    EXPECT_FALSE(Store::style(bad).has_value());
    // A style that does not decode costs only that template its style; the list itself stays
    // readable.
    EXPECT_EQ(Store::loadTemplates().size(), 2U);
}

TEST_F(CaptionTemplateStoreTest, UnreadableListReadsEmptyAndIsKeptAsideOnSave) {
    // Valid JSON whose only entry lacks "name", so the list fails on a required field and not on
    // syntax.
    const QByteArray damaged =
        R"([{"id":"6F9619FF-8B86-D011-B42D-00CF4FC964FF","captionStyleJSON":"{}"}])";
    {
        QSettings settings;
        settings.setValue(Store::kSettingsKey, damaged);
    }
    EXPECT_TRUE(Store::loadTemplates().empty());
    {
        QSettings settings;
        // Loading alone must leave the unreadable bytes in place.
        EXPECT_EQ(settings.value(Store::kSettingsKey).toByteArray(), damaged);
    }
    Store::addTemplate("Fresh", CaptionStyle{});
    // The new list holds just the added template, since the unreadable one was loaded as empty.
    ASSERT_EQ(Store::loadTemplates().size(), 1U);
    QSettings settings;
    EXPECT_EQ(settings.value(Store::kUnreadableBackupKey).toByteArray(), damaged);
}
