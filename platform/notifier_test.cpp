/*
 * Runs Notifier::bodyForServer over a table of bodies and capability lists: & < > are escaped when
 * "body-markup" is listed and left alone otherwise. The function is static, so no notification
 * service is needed.
 */
#include "platform/notifier.h"

#include <gtest/gtest.h>

using vantorel::platform::Notifier;

TEST(NotifierTest, BodyIsEscapedOnlyForMarkupServers) {
    const QStringList markup{"actions", "body", "body-markup"};
    const QStringList plain{"actions", "body"};
    struct Case {
        QString body;
        QStringList capabilities;
        QString expected;
    };
    // Text that is already escaped is escaped again, so the user sees "&amp;" as typed. Quotes
    // stay unchanged.
    const std::vector<Case> cases{
        {"3 clips ready in \"Q&A <live> > 2\"", markup,
         "3 clips ready in \"Q&amp;A &lt;live&gt; &gt; 2\""},
        {"3 clips ready in \"Q&A <live>\"", plain, "3 clips ready in \"Q&A <live>\""},
        {"already &amp; escaped", markup, "already &amp;amp; escaped"},
        {"<b>bold</b>", {}, "<b>bold</b>"},
        {"", markup, ""},
        {"Ünïcode ✅ & more", markup, "Ünïcode ✅ &amp; more"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Notifier::bodyForServer(c.body, c.capabilities), c.expected)
            << c.body.toStdString();
}
