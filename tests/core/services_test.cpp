// The engine-made services as engine code uses them: bucket listeners, localised texts.
#include <gtest/gtest.h>
#include <Python.h>
#include <boost/python.hpp>
#include "support/ClientHost.h"
#include "core/Bucket.h"
#include "core/Localization.h"

namespace bp = boost::python;

namespace {

// Counts each Notify and then runs also, if set, so a test can change the bucket from inside a
// notification.
struct Counter : ICallback {
    int calls = 0;
    std::function<void()> also;
    void Notify() override {
        ++calls;
        if (also)
            also();
    }
};

class Services : public ::testing::Test {
protected:
    void SetUp() override { client.reset(host.Create()); }
    test::Host host;
    std::unique_ptr<IClient> client;
};

TEST_F(Services, PlaceholderNames) {
    using client::Bucket;
    using Names = std::vector<std::string>;
    EXPECT_EQ(Bucket::PlaceholderNames("Hello {name}!"), (Names{"name"}));
    EXPECT_EQ(Bucket::PlaceholderNames("{a}{a} {b}"), (Names{"a", "a", "b"}));
    // A name runs from the first open brace to the next close, so {a{b} gives a{b; an unclosed or
    // unopened brace gives no name.
    EXPECT_EQ(Bucket::PlaceholderNames("{a{b}"), (Names{"a{b"}));
    EXPECT_EQ(Bucket::PlaceholderNames("{}"), (Names{""}));
    EXPECT_EQ(Bucket::PlaceholderNames("{open"), (Names{}));
    EXPECT_EQ(Bucket::PlaceholderNames("close}"), (Names{}));
}

TEST_F(Services, FormatFillsPlaceholdersFromVariables) {
    client::Bucket bucket;
    bucket.SetAttribute("name", bp::str("Ann"));
    bucket.SetAttribute("n", bp::object(5));
    bucket.SetAttribute("f", bp::object(0.5));
    EXPECT_EQ(bucket.Format("Hello {name}!"), "Hello Ann!");
    EXPECT_EQ(bucket.Format("{name} and {name}"), "Ann and Ann");
    EXPECT_EQ(bucket.Format("{n} {f}"), "5 0.5");
    EXPECT_EQ(bucket.Format("{missing}"), "None");
    EXPECT_EQ(bucket.Format("{}"), "None");
    EXPECT_EQ(bucket.Format("{open"), "{open");
    EXPECT_EQ(bucket.Format("{Name}"), "None");  // names are case-sensitive
}

TEST_F(Services, ListenersPerPlaceholderAndSafeRemovalWhileNotified) {
    client::Bucket bucket;
    Counter twice, other;
    bucket.AddListener("{a} {a}", &twice);
    EXPECT_EQ(twice.calls, 1);  // notified once right away
    bucket.AddListener("{a}", &other);
    bucket.SetAttribute("a", bp::object(1));
    // twice holds two {a} placeholders, so it is told once on adding and twice per set: 1 + 2 = 3,
    // while other gets 1 + 1 = 2.
    EXPECT_EQ(twice.calls, 3);
    EXPECT_EQ(other.calls, 2);

    // the first listener unregisters both: the second is no longer called
    twice.also = [&] { bucket.RemoveListener(&other); };
    bucket.SetAttribute("a", bp::object(2));
    EXPECT_EQ(other.calls, 2);
    bucket.RemoveListener(&twice);
    bucket.SetAttribute("a", bp::object(3));
    // twice got two more calls at the set of 2, making 5, and none after its own removal.
    EXPECT_EQ(twice.calls, 5);

    bucket.AddListener("{b}", &other);
    bucket.Clear();
    bucket.SetAttribute("b", bp::object(1));
    // Clear drops the listener along with every variable, so setting b afterwards adds nothing to
    // other.
    EXPECT_EQ(other.calls, 3);  // only the immediate notification
    EXPECT_TRUE(bucket.GetAttribute("a").is_none());
}

TEST_F(Services, LocalisationFileFormat) {
    // A star line names an entry, the lines under it are its text joined by newlines, and // lines
    // are comments.
    host.Write("game/texts.txt",
               "// main menu\n*Title\nAdventure begins\n*Quit\nQuit the game\nYes, really\n");
    host.Write("game/crlf.txt",
               "// main menu\r\n*Title\r\n  Adventure begins \r\n\r\n*Quit\r\nQuit the game\r\nYes, really\r\n");
    for (const char* file : {"texts.txt", "crlf.txt"}) {
        SCOPED_TRACE(file);
        client::Localization texts(file);
        // Keys match whatever their case, and a missing key gives back the key itself.
        EXPECT_EQ(texts.GetString("TITLE"), "Adventure begins");
        EXPECT_EQ(texts.GetString("title"), "Adventure begins");
        EXPECT_EQ(texts.GetString("Quit"), "Quit the game\nYes, really");
        EXPECT_EQ(texts.GetString("Missing"), "Missing");
    }
}

TEST_F(Services, LocalisationEdgeCases) {
    client::Localization texts;
    texts.AddText("orphan line\n*Empty\n   // indented comment\n//*Comment\n* Spaced\ntext\n"
                  "*a\nfirst\n\nsecond\n");
    EXPECT_EQ(texts.GetString("empty"), "");
    EXPECT_EQ(texts.GetString("COMMENT"), "COMMENT");
    EXPECT_EQ(texts.GetString(" SPACED"), "text");
    EXPECT_EQ(texts.GetString("SPACED"), "SPACED");
    EXPECT_EQ(texts.GetString("A"), "first\nsecond");

    ::testing::internal::CaptureStdout();
    texts.AddText("*A\nreplaced\n");
    const std::string out = ::testing::internal::GetCapturedStdout();
    // A repeated key, matched regardless of case, prints a warning and the later text replaces the
    // earlier.
    EXPECT_EQ(out, "Duplicate localization entry for A\n");
    EXPECT_EQ(texts.GetString("a"), "replaced");

    texts.Clear();
    EXPECT_EQ(texts.GetString("a"), "a");
}

TEST_F(Services, LocalisationThroughTheSearchFolders) {
    // menu.txt is found though written only under language/en; an absent file leaves every key
    // unmapped.
    host.Write("game/language/en/menu.txt", "*Title\nAdventure begins\n");
    client::Localization texts("menu.txt");
    EXPECT_EQ(texts.GetString("title"), "Adventure begins");
    client::Localization none("nothing.txt");
    EXPECT_EQ(none.GetString("title"), "title");
}

}  // namespace
