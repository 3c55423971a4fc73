/*
 * Checks the functions that turn typed values into XML text and back, using libxml2 trees held in
 * memory. A table pairs each writer call with its expected text, and one test runs every row as a
 * child element, as an attribute and with node kinds that must add nothing. Further tests look at
 * escaping in the saved document, at a full write, save, parse and read cycle, and at how the
 * readers treat null, malformed or overlong text. Strings that libxml2 allocates are copied into
 * std::string or converted before they are released with xmlFree.
 */
#include "i-xml-serializer.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// libxml2 text is unsigned char. The cast copies nothing, so the result lives only as long as s.
const xmlChar* X(const char* s) {
    return reinterpret_cast<const xmlChar*>(s);
}

// A document with one root element "Unit", freed at the end.
class CDoc {
  public:
    CDoc() : m_doc(xmlNewDoc(X("1.0"))) {
        m_root = xmlNewNode(nullptr, X("Unit"));
        // Once attached, the root belongs to the document, so xmlFreeDoc releases it together with
        // every child and attribute the tests add. They must not free those nodes themselves.
        xmlDocSetRootElement(m_doc, m_root);
    }
    ~CDoc() { xmlFreeDoc(m_doc); }
    // A copy would hold the same pointers and free the tree twice.
    CDoc(const CDoc&) = delete;
    CDoc& operator=(const CDoc&) = delete;
    xmlDocPtr Doc() const { return m_doc; }
    xmlNodePtr Root() const { return m_root; }

    std::string Testo() const {
        xmlChar* buf = nullptr;
        int n = 0;
        // The dump allocates buf and stores its length in n; the bytes are copied out before the
        // buffer is freed.
        xmlDocDumpMemory(m_doc, &buf, &n);
        std::string s(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
        xmlFree(buf);
        return s;
    }

  private:
    xmlDocPtr m_doc;
    xmlNodePtr m_root;
};

std::string Contenuto(xmlNodePtr n) {
    // Returns a fresh copy with entities already resolved, so "&amp;" in a file is seen here as
    // "&".
    xmlChar* c = xmlNodeGetContent(n);
    std::string s = c != nullptr ? reinterpret_cast<const char*>(c) : "";
    xmlFree(c);
    return s;
}

std::string Attributo(xmlNodePtr n, const char* nome) {
    xmlChar* c = xmlGetProp(n, X(nome));
    std::string s = c != nullptr ? reinterpret_cast<const char*>(c) : "<none>";
    xmlFree(c);
    return s;
}

// Counts every child node, text included. Attributes hang on a separate list of the node, so they
// do not add to the number.
int Figli(xmlNodePtr n) {
    int k = 0;
    for (xmlNodePtr c = n->children; c != nullptr; c = c->next) ++k;
    return k;
}

using Writer = std::function<xmlNodePtr(xmlElementType, xmlNodePtr, const xmlChar*)>;

// One table row: the label shown on failure, the writer call with its value already bound, and the
// text expected both as element content and as attribute value.
struct SScrittura {
    const char* nome;
    Writer w;
    std::string testo;
};

const std::vector<SScrittura>& Scritture() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The lambdas hide the different value types behind one signature.
    static const std::vector<SScrittura> v = {
        {"U8",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewU8Child(t, p, n, 200);
         },
         "200"},
        {"U32",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewU32Child(t, p, n, 3);
         },
         "3"},
        {"U32 max",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewU32Child(t, p, n, 4294967295u);
         },
         "4294967295"},
        {"S32",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // Written as a subtraction because 2147483648 does not fit in an int, so negating
             // that literal would give a wider type.
             return IXMLSerializer::NewS32Child(t, p, n, -2147483647 - 1);
         },
         "-2147483648"},
        {"U64",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewU64Child(t, p, n, 18446744073709551615ull);
         },
         "18446744073709551615"},
        {"float",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // Floats come out in fixed notation with six decimals, trailing zeros kept.
             return IXMLSerializer::NewFloatChild(t, p, n, 1.5f);
         },
         "1.500000"},
        {"float negative",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewFloatChild(t, p, n, -0.25f);
         },
         "-0.250000"},
        {"double",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // Doubles keep six significant digits, not six decimals: 123.456789 is rounded to
             // 123.457.
             return IXMLSerializer::NewDoubleChild(t, p, n, 123.456789);
         },
         "123.457"},
        {"double 0.1",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewDoubleChild(t, p, n, 0.1);
         },
         "0.1"},
        {"double 0.0001",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewDoubleChild(t, p, n, 0.0001);
         },
         "0.0001"},
        {"double 1e-05",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // The exponent form starts below 0.0001: the row above is still plain, this one is
             // not.
             return IXMLSerializer::NewDoubleChild(t, p, n, 1e-05);
         },
         "1e-05"},
        {"double 1234567",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // Seven digits before the point exceed the six that are kept, so the last one is
             // rounded away and an exponent appears.
             return IXMLSerializer::NewDoubleChild(t, p, n, 1234567.0);
         },
         "1.23457e+06"},
        {"bool true",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewBoolChild(t, p, n, true);
         },
         "true"},
        {"bool false",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewBoolChild(t, p, n, false);
         },
         "false"},
        {"colour",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewColorChild(t, p, n, 0x12AB00FFu);
         },
         "#12AB00FF"},
        {"colour small",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // The hex text is padded to eight digits, which matters because the colour reader
             // accepts only that length.
             return IXMLSerializer::NewColorChild(t, p, n, 0xAu);
         },
         "#0000000A"},
        {"string",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             // The expected text is unescaped because the helpers read content back through
             // libxml2; the escaped form is checked on the saved document further down.
             return IXMLSerializer::NewStringChild(t, p, n, "a&b<c>\"d\" \xC2\xB0");
         },
         "a&b<c>\"d\" \xC2\xB0"},
        {"text",
         [](xmlElementType t, xmlNodePtr p, const xmlChar* n) {
             return IXMLSerializer::NewChild(t, p, n, X("km/h"));
         },
         "km/h"},
    };
    return v;
}

}  // namespace

TEST(XMLSerializer, WritersAddAChildElementOrSetAnAttribute) {
    for (const SScrittura& c : Scritture()) {
        SCOPED_TRACE(c.nome);
        // A new document for each row, so the child counts below start from zero.
        CDoc doc;
        xmlNodePtr figlio = c.w(XML_ELEMENT_NODE, doc.Root(), X("Dec"));
        ASSERT_NE(figlio, nullptr);
        EXPECT_EQ(figlio->parent, doc.Root());
        EXPECT_STREQ(reinterpret_cast<const char*>(figlio->name), "Dec");
        EXPECT_EQ(Contenuto(figlio), c.testo);

        // Null is also the result when an attribute was set, so a caller cannot take it as a sign
        // of failure. The name "Dec" can be used again because elements and attributes do not
        // share a list.
        EXPECT_EQ(c.w(XML_ATTRIBUTE_NODE, doc.Root(), X("Dec")), nullptr);
        EXPECT_EQ(Attributo(doc.Root(), "Dec"), c.testo);
        EXPECT_EQ(Figli(doc.Root()), 1);  // the attribute added no element

        // Any other kind adds nothing.
        for (xmlElementType altro : {XML_TEXT_NODE, XML_DOCUMENT_NODE, static_cast<xmlElementType>(0)}) {
            EXPECT_EQ(c.w(altro, doc.Root(), X("Other")), nullptr);
        }
        EXPECT_EQ(Figli(doc.Root()), 1);
        // "Other" is used for nothing else, so any trace of it would come from the calls in the
        // loop.
        EXPECT_EQ(Attributo(doc.Root(), "Other"), "<none>");
    }
}

TEST(XMLSerializer, AttributeIsReplacedAndReservedCharactersEscaped) {
    CDoc doc;
    IXMLSerializer::NewU32Child(XML_ATTRIBUTE_NODE, doc.Root(), X("Dec"), 3);
    // The second write to the same name must overwrite the first, leaving one attribute with the
    // value 4.
    IXMLSerializer::NewU32Child(XML_ATTRIBUTE_NODE, doc.Root(), X("Dec"), 4);
    EXPECT_EQ(Attributo(doc.Root(), "Dec"), "4");
    IXMLSerializer::NewStringChild(XML_ELEMENT_NODE, doc.Root(), X("Name"), "a&b<c");
    IXMLSerializer::NewStringChild(XML_ATTRIBUTE_NODE, doc.Root(), X("alias"), "x\"&y");
    // Escaping can be seen only in the saved text, since reading a node's content undoes it.
    const std::string testo = doc.Testo();
    EXPECT_NE(testo.find("<Name>a&amp;b&lt;c</Name>"), std::string::npos) << testo;
    EXPECT_NE(testo.find("alias=\"x&quot;&amp;y\""), std::string::npos) << testo;
    EXPECT_NE(testo.find("Dec=\"4\""), std::string::npos) << testo;
}

// Values written, saved, parsed again and read back.
TEST(XMLSerializer, ValuesReadBackAfterSavingAndParsing) {
    CDoc doc;
    xmlNodePtr r = doc.Root();
    IXMLSerializer::NewU8Child(XML_ELEMENT_NODE, r, X("u8"), 255);
    IXMLSerializer::NewU32Child(XML_ELEMENT_NODE, r, X("u32"), 4000000000u);
    IXMLSerializer::NewS32Child(XML_ATTRIBUTE_NODE, r, X("s32"), -123456);
    IXMLSerializer::NewU64Child(XML_ELEMENT_NODE, r, X("u64"), 12345678901234567890ull);
    IXMLSerializer::NewFloatChild(XML_ELEMENT_NODE, r, X("f"), 2.75f);
    IXMLSerializer::NewDoubleChild(XML_ELEMENT_NODE, r, X("d"), 0.1);
    IXMLSerializer::NewBoolChild(XML_ATTRIBUTE_NODE, r, X("b"), true);
    IXMLSerializer::NewColorChild(XML_ELEMENT_NODE, r, X("c"), 0x80FF0010u);
    IXMLSerializer::NewStringChild(XML_ELEMENT_NODE, r, X("s"), "Water & Oil <C>");
    const std::string testo = doc.Testo();

    // The parsed tree is independent of doc and needs its own xmlFreeDoc. "mem.xml" only names the
    // document; no such file is opened.
    xmlDocPtr letto = xmlReadMemory(testo.data(), static_cast<int>(testo.size()), "mem.xml", nullptr, 0);
    ASSERT_NE(letto, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(letto);
    ASSERT_NE(root, nullptr);
    // Finds the first child element of that name, skipping other node kinds, and gives null when
    // there is none.
    auto figlio = [root](const char* nome) -> xmlNodePtr {
        for (xmlNodePtr c = root->children; c != nullptr; c = c->next)
            if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, X(nome))) return c;
        return nullptr;
    };
    // The reader runs before its text is freed, and its result is held by value. A missing element
    // is reported by name, and the reader then gets null, which it must accept.
    auto leggi = [&](const char* nome, auto lettore) {
        xmlNodePtr n = figlio(nome);
        EXPECT_NE(n, nullptr) << nome;
        xmlChar* c = n != nullptr ? xmlNodeGetContent(n) : nullptr;
        auto v = lettore(c);
        xmlFree(c);
        return v;
    };
    EXPECT_EQ(leggi("u8", IXMLSerializer::XML_STRING_TO_U8), 255);
    EXPECT_EQ(leggi("u32", IXMLSerializer::XML_STRING_TO_U32), 4000000000u);
    EXPECT_EQ(leggi("u64", IXMLSerializer::XML_STRING_TO_U64), 12345678901234567890ull);
    EXPECT_FLOAT_EQ(leggi("f", IXMLSerializer::XML_STRING_TO_FLOAT), 2.75f);
    // 0.1 survives because six significant digits are enough for it; 123.456789 would come back as
    // 123.457.
    EXPECT_DOUBLE_EQ(leggi("d", IXMLSerializer::XML_STRING_TO_DOUBLE), 0.1);
    EXPECT_EQ(leggi("c", IXMLSerializer::XML_STRING_TO_COLOR), 0x80FF0010u);
    EXPECT_EQ(leggi("s", IXMLSerializer::XML_STRING_TO_STRINGA), "Water & Oil <C>");
    xmlChar* s32 = xmlGetProp(root, X("s32"));
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_S32(s32), -123456);
    xmlFree(s32);
    xmlChar* b = xmlGetProp(root, X("b"));
    EXPECT_TRUE(IXMLSerializer::XML_STRING_TO_BOOL(b));
    xmlFree(b);
    xmlFreeDoc(letto);
}

TEST(XMLSerializer, NumberReaders) {
    // The value is reduced to eight bits, not clamped: 300 - 256 = 44.
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U8(X("300")), 44);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U8(X("x")), 0);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U8(nullptr), 0);
    // Leading digits count and the rest is ignored; with no digits at all the result is 0.
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U32(X("12abc")), 12u);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U32(X("abc")), 0u);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U32(nullptr), 0u);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_S32(X("-7")), -7);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_S32(nullptr), 0);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U64(X("18446744073709551615")), 18446744073709551615ull);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_U64(X("")), 0u);
    EXPECT_FLOAT_EQ(IXMLSerializer::XML_STRING_TO_FLOAT(X("1.500000")), 1.5f);
    EXPECT_FLOAT_EQ(IXMLSerializer::XML_STRING_TO_FLOAT(nullptr), 0.0f);
    // This is the text written for 1234567, so the rounding in the writer is not recovered on
    // reading.
    EXPECT_DOUBLE_EQ(IXMLSerializer::XML_STRING_TO_DOUBLE(X("1.23457e+06")), 1234570.0);
    EXPECT_DOUBLE_EQ(IXMLSerializer::XML_STRING_TO_DOUBLE(X("none")), 0.0);
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_STRINGA(nullptr), "");
    // The literal is split because a hex escape takes every hex digit that follows, and C would
    // become part of it.
    EXPECT_EQ(IXMLSerializer::XML_STRING_TO_STRINGA(X("\xC2\xB0"
                                                      "C")),
              "\xC2\xB0"
              "C");
}

TEST(XMLSerializer, BoolAndColourReaders) {
    struct SBool {
        const char* testo;
        bool atteso;
    };
    // Only the first four characters count and they must be exactly "true", so "trueish" passes
    // while another case or a leading space fails.
    const std::vector<SBool> bools = {{"true", true}, {"trueish", true}, {"True", false},  {"1", false},
                                      {"tru", false}, {"", false},       {" true", false}, {nullptr, false}};
    for (const SBool& c : bools) {
        SCOPED_TRACE(c.testo != nullptr ? c.testo : "(null)");
        EXPECT_EQ(IXMLSerializer::XML_STRING_TO_BOOL(c.testo != nullptr ? X(c.testo) : nullptr), c.atteso);
    }
    struct SColore {
        const char* testo;
        u32 atteso;
    };
    // The text must be nine characters long and begin with '#'; otherwise the result is
    // 0xFF000000. "12AB00FF0" has the length but not the '#'. Once the shape fits, the digits are
    // read up to the first bad one, so "#12ZZ00FF" gives 0x12 and not the fallback.
    const std::vector<SColore> colori = {
        {"#12AB00FF", 0x12AB00FFu}, {"#12ab00ff", 0x12AB00FFu},  {"#00000000", 0u}, {"#FFF", 0xFF000000u},
        {"12AB00FF0", 0xFF000000u}, {"#12AB00FF0", 0xFF000000u}, {"", 0xFF000000u}, {nullptr, 0xFF000000u},
        {"#12ZZ00FF", 0x12u},  // reading stops at the first non-digit
        {"#ZZZZZZZZ", 0u},     // nothing read
    };
    for (const SColore& c : colori) {
        SCOPED_TRACE(c.testo != nullptr ? c.testo : "(null)");
        EXPECT_EQ(IXMLSerializer::XML_STRING_TO_COLOR(c.testo != nullptr ? X(c.testo) : nullptr), c.atteso);
    }
}
