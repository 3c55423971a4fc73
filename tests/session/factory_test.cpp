// Parser factory, option texts and the expansion of compressed files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <memory>

#include "GestInfoWIP.h"
#include "Parser.h"
#include "ParserMvq.h"
#include "ParserOptions.h"
#include "ParserQeL_2Gv4.h"
#include "support.h"

namespace {

// Checks which parser the factory makes for each format code, how option texts become tag suffixes
// and switches, and how a zlib-compressed input is expanded to a file on the way to a parser. Make
// hands the new parser to a unique_ptr, so the end of a block or a reset decides when the parser,
// and any private copy it holds, goes away. The file tests build their input with Payload and
// Compress inside a scratch folder, then compare the folder's content before and after that
// moment.
IGestInfoWIP& Sink() {
    return IGestInfoWIP::GetReferenceOfDummyGWIP();
}

std::string Payload() {
    std::string s;
    // The largest product, 99999 * 7919, still fits an int. As 251 is prime, each run of 251 bytes
    // holds every value from 0 to 250 once, so shifted or missing data would show in a comparison.
    for (int i = 0; i < 100000; ++i) s += static_cast<char>((i * 7919) % 251);
    return s;
}

std::string Compress(const std::string& plain) {
    // n goes in as the worst-case size of the buffer and comes back as the bytes really written,
    // hence the resize below.
    uLongf n = compressBound(plain.size());
    std::string out(n, '\0');
    // The ASSERT macros return without a value and cannot be used in a function that returns a
    // string, so this has to be an EXPECT.
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(plain.data()),
                        plain.size(), 6),
              Z_OK);
    out.resize(n);
    return out;
}

// The code is a plain int so that tests can also pass numbers such as 200 and -1, which yield no
// parser.
std::unique_ptr<IVqParser> Make(const std::string& path, int code,
                                const std::vector<std::string>* options = nullptr, bool filter = false) {
    return std::unique_ptr<IVqParser>(
        IVqParser::CreateParser(Sink(), path, static_cast<eVqFormatiInput>(code), options, filter));
}

std::list<std::string> Produced(IVqParser& p) {
    std::list<std::string> l;
    p.GetFileProdotti(l);
    return l;
}

}  // namespace

TEST(ParserFactory, FormatCodes) {
    ScratchDir d;
    const std::string path = d.file("run.jvq");
    // The file exists, so a null result below comes from the code and not from a missing input.
    // Code 2 yields a parser even for this content, so the content is not judged when the parser
    // is made.
    WriteFile(path, "not really a session");
    for (int code : {0, 1, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 200, -1})
        EXPECT_EQ(Make(path, code), nullptr) << code;

    for (bool filter : {false, true}) {
        auto tagged = Make(path, 2, nullptr, filter);
        ASSERT_NE(tagged, nullptr);
        CParserQeL_2Gv4* t = dynamic_cast<CParserQeL_2Gv4*>(tagged.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetInputFileFormat(), kVqFormatoJvq);
        EXPECT_EQ(t->GetNomeFileDaImportare(), path);
        EXPECT_EQ(t->GetFilterChannels(), filter);
        EXPECT_TRUE(Produced(*t).empty());

        const std::vector<std::string> opts = {"stat-lap=1"};
        // No run.mvq was written, yet the parser is made, and ParsaFile returns 0.
        auto legacy = Make(d.file("run.mvq"), 9, &opts, filter);
        CParserMvq* m = dynamic_cast<CParserMvq*>(legacy.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->GetInputFileFormat(), kVqFormatoMvq);
        EXPECT_TRUE(m->GetFilterChannels()) << "the legacy parser keeps its own filter";
        EXPECT_EQ(m->ParsaFile(), 0);
    }
}

TEST(ParserFactory, OptionTexts) {
    // The fixed part fills indexes 0 to 13, the tag starts at 14 and ends at ';'. For CNF1 the tag
    // takes 14 to 17 and ';' stands at 18, the last place accepted, so a tag has at most four
    // characters.
    const std::vector<std::string> opts = {
        "qel-dbg-info:+GPS;.gps.bin",  // tag GPS
        "qel-dbg-info+LAP;.lap",       // '+' at index 12: ignored
        "qel-dbg-info:+ABCDEFG;.x",    // ';' beyond index 18: ignored
        "qel-dbg-info:+GPS;.second",   // the first option for a tag wins
        "qel-dbg-info:+CNF1;.cnf",     // four characters
        "qel-dbg-info:+;.empty",       // empty tag
        "qel-dbg-info:+AB;",           // empty suffix: ignored, so it takes no tag's place
        "qel-dbg-info:+AB;.ab",
        "qel-dbg-inf0:+TMD;.tmd",  // other prefix
        "stat-lap=1 ",             // trailing blank: no switch
        "gps-samples=1",
        "stat-misure=1",
    };
    std::map<std::string, std::string> tags;
    SAbilitazioneStatistiche stat;
    LeggiOpzioniParser(&opts, tags, stat);
    EXPECT_EQ(tags, (std::map<std::string, std::string>{
                        {"GPS", ".gps.bin"}, {"CNF1", ".cnf"}, {"", ".empty"}, {"AB", ".ab"}}));
    EXPECT_TRUE(stat.m_misure);
    EXPECT_FALSE(stat.m_lap);
    EXPECT_FALSE(stat.m_gps);
    EXPECT_TRUE(stat.m_gpsSamples);
    EXPECT_FALSE(stat.m_quando);

    // The third switch begins with "stats-", unlike the other two.
    const std::vector<std::string> all = {"stat-lap=1", "stat-gps=1", "stats-when-samples=1"};
    SAbilitazioneStatistiche s2;
    std::map<std::string, std::string> t2;
    LeggiOpzioniParser(&all, t2, s2);
    EXPECT_TRUE(s2.m_lap && s2.m_gps && s2.m_quando);
    EXPECT_FALSE(s2.m_misure || s2.m_gpsSamples);
    // Null stands for no options and is accepted.
    LeggiOpzioniParser(nullptr, t2, s2);
    EXPECT_TRUE(t2.empty());
}

// The expanded file takes the input's name with the extension, in either case, replaced by .jvq,
// or with .jvq added when there is none. It outlives the parser and is listed among the files
// produced.
TEST(CompressedFile, ExpandedBesideTheInputWhenTheNameIsFree) {
    const std::string plain = Payload();
    // The umask belongs to the whole process, so the old one is kept and put back at the end. With
    // 022 a file created as 0666 ends up as 0644.
    const mode_t oldMask = umask(022);
    struct Case {
        std::string input;
        std::string expanded;
    };
    ScratchDir d;
    ASSERT_EQ(mkdir(d.file("dir.x").c_str(), 0700), 0);
    const std::vector<Case> cases = {
        {d.file("run.JVZ"), d.file("run.jvq")},
        {d.file("noext"), d.file("noext.jvq")},
        {d.file("dir.x/run"), d.file("dir.x/run.jvq")},  // a '.' in a folder name is no extension
    };
    for (const Case& c : cases) {
        WriteFile(c.input, Compress(plain));
        std::string left;
        {
            auto p = Make(c.input, 3);
            ASSERT_NE(p, nullptr) << c.input;
            EXPECT_EQ(p->GetNomeFileDaImportare(), c.expanded);
            EXPECT_EQ(Produced(*p), std::list<std::string>{c.expanded});
        }
        EXPECT_EQ(ReadFile(c.expanded), plain) << "the expanded file stays for good";
        struct stat st;
        ASSERT_EQ(stat(c.expanded.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0644u) << "an ordinary file's mode under umask 022";
        // The expanded file from the parser above is still there, so this conversion meets a taken
        // name.
        const std::string other = IVqParser::ConvertJvzToJvq(c.input);
        EXPECT_NE(other, c.expanded) << "its name is taken now: a unique name";
        EXPECT_EQ(ReadFile(other), plain);
        ASSERT_EQ(unlink(other.c_str()), 0);
        ASSERT_EQ(unlink(c.expanded.c_str()), 0);
        // With both files removed the plain name is free again, and the conversion alone picks it
        // just as the parser did.
        EXPECT_EQ(IVqParser::ConvertJvzToJvq(c.input), c.expanded);
        EXPECT_EQ(ReadFile(c.expanded), plain);
    }
    // Another umask, which the library reads nowhere and never changes.
    umask(027);
    const std::string jvz = d.file("masked.jvz"), jvq = d.file("masked.jvq");
    WriteFile(jvz, Compress(plain));
    // The parser is gone at the end of this statement, so the mode below is read from the file it
    // left behind.
    EXPECT_NE(Make(jvz, 3), nullptr);
    struct stat st;
    ASSERT_EQ(stat(jvq.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // umask can only be read by setting it, so the same value is set again and the returned one is
    // checked.
    EXPECT_EQ(umask(027), 027u) << "the umask is as it was";
    umask(oldMask);
}

// When the .jvq name is taken, a parser works on a nameless copy that lasts only as long as it
// does, and the file in the way keeps its content.
TEST(CompressedFile, AnExistingFileIsNeverReplaced) {
    const std::string plain = Payload();
    struct Case {
        const char* what;
        bool link;
    };
    for (const Case& c : std::vector<Case>{{"regular file", false}, {"symbolic link", true}}) {
        ScratchDir d;
        const std::string jvz = d.file("run.jvz"), jvq = d.file("run.jvq"), victim = d.file("victim");
        WriteFile(jvz, Compress(plain));
        WriteFile(victim, "user data");
        if (c.link) {
            // Writing through the link would change victim, which is why victim is read again
            // after the parser is gone.
            ASSERT_EQ(symlink(victim.c_str(), jvq.c_str()), 0);
        } else {
            WriteFile(jvq, "user data");
        }
        {
            auto p = Make(jvz, 3);
            ASSERT_NE(p, nullptr) << c.what;
            EXPECT_EQ(p->GetNomeFileDaImportare(), jvz) << "a private copy: named after the input";
            const std::vector<std::string> copy = NamelessFilesIn(d.path());
            ASSERT_EQ(copy.size(), 1u) << "a private copy without a name in the same folder";
            EXPECT_EQ(ReadFile(copy[0]), plain);
            EXPECT_TRUE(Produced(*p).empty()) << "nothing stays";
            // The three names are run.jvz, run.jvq and victim. The private copy has no name and so
            // adds none.
            EXPECT_EQ(d.list().size(), 3u) << c.what;
        }
        EXPECT_TRUE(NamelessFilesIn(d.path()).empty()) << "the private copy goes with its parser";
        EXPECT_EQ(ReadFile(victim), "user data");
        EXPECT_EQ(IsSymlink(jvq), c.link);
        EXPECT_EQ(ReadFile(jvq), "user data");
        EXPECT_EQ(d.list().size(), 3u) << c.what;

        // No parser exists here to hold a private copy, so the result gets a name of its own,
        // different from the taken one.
        const std::string kept = IVqParser::ConvertJvzToJvq(jvz);
        EXPECT_NE(kept, jvq);
        EXPECT_EQ(ReadFile(kept), plain) << "the caller of the conversion keeps the file";
    }
}

// A stream that ends early still gives a parser on whatever could be expanded, while a broken
// header gives neither a parser nor a file.
TEST(CompressedFile, DecodingResults) {
    const std::string plain = Payload();
    const std::string packed = Compress(plain);
    ScratchDir d;
    struct Case {
        const char* what;
        std::string bytes;
        bool parser;
    };
    std::string corrupt = packed;
    // The two bytes of a zlib header, read as one number, must be a multiple of 31. Changing the
    // second one breaks that, so decoding fails at once.
    corrupt[1] = static_cast<char>(corrupt[1] ^ 0x55);
    const std::vector<Case> cases = {
        {"stream cut short", packed.substr(0, packed.size() / 2), true},
        {"empty input", "", true},
        {"corrupt header", corrupt, false},
    };
    for (const Case& c : cases) {
        const std::string jvz = d.file("c.jvz"), jvq = d.file("c.jvq");
        WriteFile(jvz, c.bytes);
        auto p = Make(jvz, 3);
        EXPECT_EQ(p != nullptr, c.parser) << c.what;
        if (c.parser) {
            const std::string got = ReadFile(jvq);
            // Comparing only got.size() characters accepts any prefix, the empty one included.
            EXPECT_EQ(plain.compare(0, got.size(), got), 0) << c.what << ": a prefix of the whole";
        } else {
            EXPECT_EQ(IVqParser::ConvertJvzToJvq(jvz), "");
        }
        // The parser goes first, so that the listing below shows what remains after it.
        p.reset();
        unlink(jvq.c_str());
        EXPECT_EQ(d.list(), std::vector<std::string>{"c.jvz"}) << c.what << ": nothing else left";
    }
    EXPECT_EQ(Make(d.file("missing.jvz"), 3), nullptr);
    EXPECT_EQ(IVqParser::ConvertJvzToJvq(d.file("missing/x.jvz")), "");
}
