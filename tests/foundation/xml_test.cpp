// The XML reader and writer: accepted and refused documents, hostile input, lookups, writing.
//
// Sections:
//   reading
//   hostile and pathological input
//   lookups and typed values
//   writing
//   a large document
#include <gtest/gtest.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <algorithm>
#include <functional>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include "foundation/framework.h"
#include "foundation/xml.h"
#include "support/FakeFramework.h"
#include "support/MemoryFileSystem.h"
#include "support/PipeGuard.h"
#include "support/TempFolder.h"
#include "support/ThreadClock.h"

namespace {

using shared::xml::XmlNode;
using shared::xml::XmlNodePtr;
using shared::xml::XmlReader;

// A tree as one line: name{attr=value,...}(children), attributes in map order.
std::string Show(const XmlNodePtr& node) {
    if (!node)
        return "-";
    std::string out = node->GetName();
    if (!node->GetAttributes().empty()) {
        out += "{";
        bool first = true;
        for (const auto& a : node->GetAttributes()) {
            out += (first ? "" : ",") + a.first + "=" + a.second;
            first = false;
        }
        out += "}";
    }
    if (!node->GetChildren().empty()) {
        out += "(";
        bool first = true;
        for (const auto& c : node->GetChildren()) {
            out += (first ? "" : " ") + Show(c);
            first = false;
        }
        out += ")";
    }
    return out;
}

class XmlTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework.file_system = files;
        SetFramework(&framework);
    }
    void TearDown() override { SetFramework(nullptr); }

    XmlNodePtr Read(const std::string& text) {
        files->Add("doc.xml", text);
        framework.lines.clear();
        return XmlReader("doc.xml").GetRoot();
    }
    bool Failed() const { return framework.Logged(2, "Parsing of doc.xml failed"); }

    FakeFramework framework;
    std::shared_ptr<MemoryFileSystem> files = std::make_shared<MemoryFileSystem>();
};

// --- reading -------------------------------------------------------------------------------------
TEST_F(XmlTest, AcceptedDocuments) {
    struct Case { const char* text; const char* tree; } cases[] = {
        {"<a/>", "a"},
        {"<?xml version=\"1.0\"?>\n<!-- c -->\n<a/>\n<!-- after -->\n", "a"},
        {"<a>  hello world  </a>", "a{text=  hello world}"},
        {"<a>\n\thello\n</a>", "a{text=\thello}"},
        {"<a X=\"1\" x=\"2\"/>", "a{X=2}"},
        {"<a text=\"attr\">body</a>", "a{text=body}"},
        {"<a></b>", "a"},
        {"<a>text<b/></a>", "a{text=text<b/>}"},
        {"<a v=\"  v \"/>", "a{v=v }"},
        {"<a> <!-- only --> <?pi?> </a>", "a"},
        {"<a><b x=1/></a>", "a{text=<b x=1/>}"},
        {"<a b=\"1\"c=\"2\"/>", "a{b=1,c=2}"},
        {"<a e=\"\" q=\"it's <&amp;>\"/>", "a{e=,q=it's <&amp;>}"},
        {"< a ><b/>  <c k=\"v\"></ c ></a>", "a(b c{k=v})"},
        {"<a><b/><c><d/></c></a>", "a(b c(d))"},
        {"<n_1.x-y:z/>", "n_1.x-y:z"},
        {"<a>x <!-- c --> y <!-- tail --> </a>", "a{text=x <!-- c --> y}"},
        {"<a>one\ntwo</a>", "a{text=one\ntwo}"},
        {"<a>x < y</a>", "a{text=x < y}"},
        {"<a x=\"line\nbreak\"/>", "a{x=line\nbreak}"},
    };
    for (const Case& c : cases) {
        XmlNodePtr root = Read(c.text);
        EXPECT_EQ(Show(root), c.tree) << c.text;
        EXPECT_FALSE(Failed()) << c.text;
    }
}

TEST_F(XmlTest, RejectedDocuments) {
    // What stays as the root: the document element when it was complete, else nothing.
    struct Case { const char* text; const char* root; } cases[] = {
        {"", "-"},
        {"<!-- only a comment -->", "-"},
        {"<a/><b/>", "a"},
        {"<a>", "-"},
        {"<a><b/>text</a>", "-"},
        {"<a x=1/>", "-"},
        {"<a x='1'/>", "-"},
        {"<a/> trailing", "a"},
        {"<!-- open <a/>", "-"},
        {"<1a/>", "-"},
        {"<a>&#32;</a", "-"},
        {"<a x=\"unclosed/>", "-"},
        {"<!DOCTYPE a><a/>", "-"},
        {"<a><![CDATA[x]]></a>", "a{text=<![CDATA[x]]>}"},
    };
    for (const Case& c : cases) {
        XmlNodePtr root = Read(c.text);
        if (std::string(c.text).find("CDATA") != std::string::npos) {
            // Not CDATA, only text that happens to look like it.
            EXPECT_FALSE(Failed());
            EXPECT_EQ(Show(root), c.root);
            continue;
        }
        EXPECT_TRUE(Failed()) << c.text;
        EXPECT_EQ(Show(root), c.root) << c.text;
    }
}

TEST_F(XmlTest, MissingFileGivesAnEmptyRootSilently) {
    XmlReader reader("nothing.xml");
    EXPECT_EQ(reader.GetRoot(), nullptr);
    EXPECT_TRUE(framework.lines.empty());
    EXPECT_EQ(reader.GetName(), "nothing.xml");
}

TEST_F(XmlTest, TextModeReadsUtf16Files) {
    std::vector<unsigned char> bytes = {0xFF, 0xFE};
    for (char c : std::string("<a t=\"v\"/>")) {
        bytes.push_back(static_cast<unsigned char>(c));
        bytes.push_back(0);
    }
    files->Add("wide.xml", bytes);
    EXPECT_EQ(Show(XmlReader("wide.xml").GetRoot()), "a{t=v}");
}

TEST_F(XmlTest, HostileNestingFailsCleanly) {
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_EQ(Read(deep), nullptr);
    EXPECT_TRUE(Failed());

    std::string fine;
    for (int i = 0; i < 300; ++i)
        fine += "<a>";
    for (int i = 0; i < 300; ++i)
        fine += "</a>";
    EXPECT_NE(Read(fine), nullptr);
    EXPECT_FALSE(Failed());
}

// --- hostile and pathological input --------------------------------------------------------------
std::string Repeat(const std::string& piece, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Inputs made to defeat a naive parser (rescanning for comment ends, closing tags or text ends
// at every position) still take one pass.
TEST_F(XmlTest, PathologicalInputsStayLinear) {
    // On a machine busy enough to slow the parse past the limit, only the growth counts: the
    // best of a few reads at a quarter of the size against the best of two at the full size.
    // One pass takes about four times as long for four times the text, a rescan sixteen.
    const std::size_t mb = 1 << 20;
    const std::function<std::string(std::size_t)> cases[] = {
        [](std::size_t n) { return "<a>" + Repeat(" ", n); },
        [](std::size_t n) { return "<a>" + Repeat("<!--", n); },
        [](std::size_t n) { return "<a>" + Repeat("<?", n); },
        [](std::size_t n) { return "<a>" + Repeat("</ ", n); },
        [](std::size_t n) { return "<a>" + Repeat("x <!-- -->", n) + "</a"; },
        [](std::size_t n) { return Repeat("<a>", 1200) + Repeat("x ", n); },
        [](std::size_t n) { return Repeat("<a>", 400) + Repeat("x ", n); },
        [](std::size_t n) { return "<a " + Repeat("b=\"\" ", n); },
    };
    // cold: the heap's free memory is first handed back to the system, so that every read
    // pays for fresh pages as the first one did (a warm small read would look too fast).
    auto timed = [&](const std::string& text, bool cold = false) {
        if (cold)
            malloc_trim(0);
        const double start = test::ThreadSeconds();
        Read(text);
        return (test::ThreadSeconds() - start) * 1000;
    };
    for (const auto& make : cases) {
        const std::string text = make(mb);
        framework.lines.clear();  // the failure must come from this read
        double ms = timed(text);
        EXPECT_TRUE(Failed()) << text.substr(0, 12);
        if (ms < 1000.0)
            continue;
        const std::string small = make(mb / 4);
        double quarter = timed(small, true);
        for (int i = 0; i < 2; ++i)
            quarter = std::min(quarter, timed(small, true));
        ms = std::min(ms, timed(text, true));
        EXPECT_LT(ms, 10 * quarter) << text.substr(0, 12) << ": " << ms << " ms, " << quarter
                                    << " ms for a quarter";
    }
}

// Documents whose elements fail after their parents, grandparents or siblings were read, so
// that the same bytes are read again as text or as elements elsewhere in the tree: the tree,
// and whether the whole text was accepted, are what a reader that reads every try afresh gives.
TEST_F(XmlTest, DocumentsReadAgainAfterAFailedElement) {
    struct Case { const char* text; const char* tree; bool accepted; } cases[] = {
        {"<a><b><c>x</a>", "a{text=<b><c>x}", true},
        {"<a><b>x</b><c>y</a>", "-", false},
        {"<a><b><c/></b><d>", "-", false},
        {"<r><a><b></a><c/></r>", "-", false},
        {"<r><a><a><a></a><c/><c/></r>", "r{text=<a><a><a>}", false},
        {"<r><a><a><a></a><a><a><a></a><c/></r>", "-", false},
        {"<r><a><b><c k=\"v\">t</c></b>", "r{text=<a><b><c k=\"v\">t}", false},
        {"<r><a>x</b><a>y</b></r>", "r(a{text=x} a{text=y})", true},
        {"<r><a><b>x</b></a><a><b>y</c></r>", "-", false},
        {"<a>\n  <b>one</b>\n  <c>two\n</a>", "-", false},
        {"<a><b/><c/>tail</a>", "-", false},
        {"<a><b>t</b> x</a>", "-", false},
        {"<a><b x=\"</a>\">t</b></a>", "a(b{text=t,x=</a>})", true},
        {"<a><b x=\"1\" y=2>t</b></a>", "a{text=<b x=\"1\" y=2>t}", false},
        {"<a><b><!-- </b> --></b></a>", "a(b)", true},
        {"<a><b><!-- </b> --></a>", "-", false},
        {"<a>x<!-- -->  </a>", "a{text=x}", true},
        {"<a><?pi ?></a><!-- end", "a", false},
        {"<a><b>x</b  ></a  >", "a(b{text=x})", true},
        {"<a><b>x</></a>", "-", false},
        {"<a><b>x</ ></a></a>", "a(b{text=x</ >})", true},
        {"<r><a><b>\na></a><b><a><b>>a>a></><b>\n</r>", "r{text=<a><b>\na>}", false},
        {"<r><x><y>1</y><z>2</r>", "r{text=<x><y>1}", false},
        {"<r><x><y>1</y><z>2</z></r></r>", "r(x(y{text=1} z{text=2}))", true},
        {"<r><x>1</x>\n<x>2</x>\n<x>3</r>", "-", false},
        {"<a>x <</a>", "a{text=x <}", true},
        {"<a><</a>", "a{text=<}", true},
        {"<a><a><a></a></a></a></a>", "a(a(a))", false},
        {"<a x=\"1\"><a x=\"2\"></a x></a>", "-", false},
    };
    for (const Case& c : cases) {
        XmlNodePtr root = Read(c.text);
        EXPECT_EQ(Show(root), c.tree) << c.text;
        EXPECT_EQ(Failed(), !c.accepted) << c.text;
        if (root) {
            for (auto it = root->DepthBegin(); it != root->DepthEnd(); ++it)
                EXPECT_EQ((*it)->GetParent() != nullptr, true) << c.text;
        }
    }
}

// The nesting limit holds when the elements near it fail and are read again from their parents.
TEST_F(XmlTest, NestingLimitHoldsForElementsReadAgain) {
    auto nested = [](int levels, const std::string& inside) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += "<a>";
        text += inside;
        for (int i = 0; i < levels; ++i)
            text += "</a>";
        return text;
    };
    auto depth = [](XmlNodePtr node) {
        int levels = 0;
        while (node && !node->GetChildren().empty()) {
            node = node->GetChildren().front();
            ++levels;
        }
        return levels;
    };
    // An element at the limit still looks for children, so 512 levels are read and 513 are not.
    XmlNodePtr deepest = Read(nested(512, ""));
    EXPECT_FALSE(Failed());
    EXPECT_EQ(depth(deepest), 511);
    EXPECT_EQ(Read(nested(513, "")), nullptr);
    EXPECT_TRUE(Failed());
    // Unclosed elements at the bottom: their ancestors fail one by one and read what they held
    // as text, the document element last, which keeps it as the root of a refused document;
    // one level more and the first tries go past the limit, which fails the whole document.
    const std::string tangle = "<b><b><b></b><c/><c/>";
    XmlNodePtr kept = Read(nested(509, tangle));
    EXPECT_TRUE(Failed());
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->GetChildren().empty());
    EXPECT_EQ(kept->GetAttribute("text"), std::string(nested(509, tangle), 3, 508 * 3 + 9));
    framework.lines.clear();
    EXPECT_EQ(Read(nested(510, tangle)), nullptr);
    EXPECT_TRUE(Failed());
}

std::string DataFile(const std::string& name) {
    std::ifstream in(std::string(LM_SOURCE_DIR) + "/tests/foundation/data/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Texts of elements left open, where each failure sends the reader back over what it had read:
// a few hundred bytes used to take seconds, a few more minutes. They are read at once (the
// processor time of this thread, so a busy machine does not count) and refused as before.
TEST_F(XmlTest, UnclosedNestingReadsAtOnce) {
    const std::string inputs[] = {
        DataFile("xml-unclosed-nesting.xml"),
        DataFile("font-slow.fnt"),
        "<r>" + Repeat("<a><a><a></a>", 14 * 13) + Repeat("<c k=\"v\">t</c><d/>", 200 * 20) + "</r>",
    };
    for (const std::string& text : inputs) {
        ASSERT_GT(text.size(), 400u);
        const double start = test::ThreadSeconds();
        XmlNodePtr root = Read(text);
        const double seconds = test::ThreadSeconds() - start;
        EXPECT_LT(seconds, 0.1) << text.substr(0, 40);
        EXPECT_EQ(root, nullptr) << text.substr(0, 40);
        EXPECT_TRUE(Failed()) << text.substr(0, 40);
    }
}

// --- lookups and typed values --------------------------------------------------------------------
TEST_F(XmlTest, Lookups) {
    XmlNodePtr root = Read(
        "<root><Item id=\"1\"/><item id=\"2\"><sub id=\"3\"/></item><other><deep id=\"4\"/></other></root>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetNode("ITEM")->GetAttribute("id"), "1");
    EXPECT_EQ(root->GetNode("sub"), nullptr);  // grandchildren are not searched by name
    EXPECT_EQ(root->GetNode("ite"), nullptr);
    EXPECT_EQ(root->GetNode("id", "3")->GetName(), "sub");
    EXPECT_EQ(root->GetNode("id", "4")->GetName(), "deep");
    EXPECT_EQ(root->GetNode("id", "5"), nullptr);
    // An empty value matches the first direct child without the attribute, before any depth.
    EXPECT_EQ(root->GetNode("id", "")->GetName(), "other");
    EXPECT_EQ(root->GetNode("ID", "2")->GetName(), "item");
    EXPECT_EQ(root->GetAttribute("missing"), "");
}

TEST_F(XmlTest, TypedGetAndAdd) {
    XmlNodePtr node = std::make_shared<XmlNode>("n");
    node->SetAttribute("f", "3.5 abc");
    node->SetAttribute("s", " spaced ");
    node->SetAttribute("bad", "abc");
    EXPECT_FLOAT_EQ(node->get("f", 1.0f), 3.5f);
    EXPECT_FLOAT_EQ(node->get("bad", 2.0f), 2.0f);
    EXPECT_FLOAT_EQ(node->get("missing", 5.0f), 5.0f);
    EXPECT_EQ(node->get("missing", 7), 7);
    EXPECT_EQ(node->get("s", std::string("d")), " spaced ");
    EXPECT_EQ(node->get("missing", "fallback"), "fallback");

    XmlNodePtr same = node->add("pos", 1.5f)->add("POS", 2.25f)->add("label", std::string("x y"));
    EXPECT_EQ(same, node);
    EXPECT_EQ(node->GetAttributes().count("pos"), 1u);
    EXPECT_EQ(node->GetAttributes().find("POS")->first, "pos");  // the first letter case stays
    EXPECT_EQ(node->GetAttribute("pos"), "2.25");
    EXPECT_EQ(node->add("big", 1234567.0f)->GetAttribute("big"), "1.23457e+06");  // six digits
    EXPECT_EQ(node->GetAttribute("label"), "x y");
}

TEST_F(XmlTest, EmptyNode) {
    ASSERT_NE(XmlNode::Empty, nullptr);
    EXPECT_EQ(XmlNode::Empty->GetName(), "");
    EXPECT_TRUE(XmlNode::Empty->GetAttributes().empty());
    EXPECT_TRUE(XmlNode::Empty->GetChildren().empty());
}

// --- writing -------------------------------------------------------------------------------------
TEST_F(XmlTest, WriterOutput) {
    std::ostringstream one;
    shared::xml::WriteNode(Read("<a>hello</a>"), one, "");
    EXPECT_EQ(one.str(), "<a text=\"hello\"/>\n");

    auto a = std::make_shared<XmlNode>("a");
    a->AddChild(std::make_shared<XmlNode>("b"));
    std::ostringstream three;
    shared::xml::WriteNode(a, three, "");
    EXPECT_EQ(three.str(), "<a>\n\t<b/>\n</a>\n");

    // Attributes by name ignoring case, unescaped; indentation grows by a tab per level.
    std::ostringstream nested;
    shared::xml::WriteNode(Read("<r c=\"3\" A=\"&lt;\" b=\"2\"><x><y/></x></r>"), nested, "  ");
    EXPECT_EQ(nested.str(), "  <r A=\"&lt;\" b=\"2\" c=\"3\">\n  \t<x>\n  \t\t<y/>\n  \t</x>\n  </r>\n");
}

TEST_F(XmlTest, SaveAndReload) {
    XmlNodePtr original = Read("<game><level name=\"One\" size=\"3\"><spawn x=\"1\"/></level><note>two words</note></game>");
    ASSERT_NE(original, nullptr);
    const std::string path = std::string(LM_BUILD_DIR) + "/xml_save_test.xml";
    ASSERT_TRUE(shared::xml::SaveNode(original, path));

    std::ifstream in(path);
    std::stringstream saved;
    saved << in.rdbuf();
    std::remove(path.c_str());
    XmlNodePtr reloaded = Read(saved.str());
    EXPECT_EQ(Show(reloaded), Show(original));
    EXPECT_FALSE(Failed());
}

TEST_F(XmlTest, SaveFailureIsReported) {
    XmlNodePtr node = std::make_shared<XmlNode>("a");
    EXPECT_FALSE(shared::xml::SaveNode(node, "/nonexistent-folder/x.xml"));
    EXPECT_TRUE(framework.Logged(2, "Saving of /nonexistent-folder/x.xml failed"));
    if (std::ifstream("/dev/full").good()) {
        framework.lines.clear();
        EXPECT_FALSE(shared::xml::SaveNode(node, "/dev/full"));  // a device: not written
        EXPECT_TRUE(framework.Logged(2, "Saving of /dev/full failed"));
    }
}

// A file that opens but cannot take the document: writes past the process's file size limit
// fail, and so does the save.
TEST_F(XmlTest, SaveThatCannotBeWrittenIsReported) {
    TempFolder folder("lm-xml");
    const std::string path = folder.path + "/full.xml";
    XmlNodePtr node = Read("<game><level name=\"One\"/></game>");
    ASSERT_NE(node, nullptr);
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit tiny = saved;
    tiny.rlim_cur = 4;
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const bool saved_it = shared::xml::SaveNode(node, path);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(saved_it);
    EXPECT_TRUE(framework.Logged(2, "Saving of " + path + " failed"));
}

// Something other than a file by the name: the save neither waits on a pipe nor writes into a
// device or through a link to one; it fails as a save into a missing folder does, and the
// thing is left as it was.
TEST_F(XmlTest, SaveWritesOnlyARegularFile) {
    XmlNodePtr node = std::make_shared<XmlNode>("a");
    using test::NotAFile;
    for (NotAFile kind : {NotAFile::pipe, NotAFile::link_to_pipe, NotAFile::folder, NotAFile::link_to_folder,
                          NotAFile::dev_null, NotAFile::link_to_dev_zero}) {
        SCOPED_TRACE(test::Describe(kind));
        TempFolder folder("lm-xml");
        const std::string path = folder.path + "/saved.xml";
        const std::string pipe = test::MakeNotAFile(kind, path);
        framework.lines.clear();
        test::PipeGuard guard({pipe});
        EXPECT_FALSE(shared::xml::SaveNode(node, path)) << "saved into it";
        EXPECT_EQ(guard.Released(), 0) << "the save waited on the pipe";
        EXPECT_TRUE(framework.Logged(2, "Saving of " + path + " failed"));
        EXPECT_TRUE(test::StillNotAFile(kind, path)) << "not left as it was";
    }
}

// --- a large document ----------------------------------------------------------------------------
// How long this takes is measured by bench/parsers; here only the result counts.
TEST_F(XmlTest, MegabyteDocumentParses) {
    std::string doc = "<?xml version=\"1.0\"?>\n<materials>\n";
    for (int i = 0; doc.size() < (1 << 20); ++i)
        doc += "  <material name=\"stone" + std::to_string(i) +
               "\" shader=\"lit\" blend=\"none\">\n    <layer texture=\"t.tga\" u=\"0.5\"/>\n"
               "    <!-- a comment -->\n    <note>   some text that runs on a while   </note>\n"
               "  </material>\n";
    doc += "</materials>\n";
    XmlNodePtr root = Read(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(Failed());
    EXPECT_GT(root->GetChildren().size(), 1000u);
}

}  // namespace
