/*
 * Turns typed values into XML text and back. Each typed writer makes a UTF-8 or plain ASCII text
 * and hands it to NewChild, the one place that touches the libxml2 tree and chooses between
 * element and attribute. The readers first pass through XML_STRING_TO_STRINGA, which handles null,
 * and then parse the resulting string. No state is kept between calls; the tree belongs to the
 * caller.
 */
#include "i-xml-serializer.h"

#include <locale>
#include <sstream>

#include "i-string-format.h"
#include "strconv-num.h"
#include "strconv.h"

namespace {

// The pointer is borrowed from s and lasts no longer than s does. The writers pass a temporary,
// which lives until the end of the full expression, so X and the NewChild call must stay in one
// statement.
const xmlChar* X(std::string const& s) {
    return reinterpret_cast<const xmlChar*>(s.c_str());
}

}  // namespace

xmlNodePtr IXMLSerializer::NewChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                    const xmlChar* testo) {
    switch (tipo) {
        case XML_ELEMENT_NODE:
            // xmlNewTextChild escapes characters such as & and <, so testo is passed as raw text.
            // With a null namespace the child takes over that of its parent.
            return xmlNewTextChild(parent, nullptr, nome, testo);
        case XML_ATTRIBUTE_NODE:
            // xmlSetProp replaces an attribute that already has this name. The null returned next
            // is the normal result for an attribute, not a sign of failure.
            xmlSetProp(parent, nome, testo);
            return nullptr;
        default:
            return nullptr;
    }
}

xmlNodePtr IXMLSerializer::NewStringChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                          std::string const& valore) {
    // libxml2 expects UTF-8, hence the conversion. It copies the text, so the temporary may go
    // after the call.
    return NewChild(tipo, parent, nome, X(IStrConv::convert_stringa_to_utf8(valore)));
}

xmlNodePtr IXMLSerializer::NewU8Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                      u8 valore) {
    return NewChild(tipo, parent, nome, X(IStrConvNum::convert_U32toA(valore)));
}

xmlNodePtr IXMLSerializer::NewU32Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                       u32 valore) {
    return NewChild(tipo, parent, nome, X(IStrConvNum::convert_U32toA(valore)));
}

xmlNodePtr IXMLSerializer::NewS32Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                       s32 valore) {
    return NewChild(tipo, parent, nome, X(IStrConvNum::convert_S32toA(valore)));
}

xmlNodePtr IXMLSerializer::NewU64Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                       u64 valore) {
    return NewChild(tipo, parent, nome, X(IStrConvNum::convert_U64toA(valore)));
}

xmlNodePtr IXMLSerializer::NewFloatChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                         float valore) {
    return NewChild(tipo, parent, nome, X(IStrConvNum::convert_FtoA(valore)));
}

xmlNodePtr IXMLSerializer::NewDoubleChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                          double valore) {
    return NewChild(tipo, parent, nome, X(IStrConvNum::convert_DtoA(valore)));
}

xmlNodePtr IXMLSerializer::NewBoolChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                        bool valore) {
    return NewChild(tipo, parent, nome, reinterpret_cast<const xmlChar*>(valore ? "true" : "false"));
}

xmlNodePtr IXMLSerializer::NewColorChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                         u32 colore) {
    std::string testo;
    // Zero padding to eight digits gives the nine characters that XML_STRING_TO_COLOR asks for:
    // 0x00FF8000 is written as "#00FF8000".
    CFormatta::Formatta(testo, "#%08X", colore);
    return NewChild(tipo, parent, nome, X(testo));
}

// testo is read and not freed, so a text obtained from xmlGetProp still has to be released by the
// caller.
std::string IXMLSerializer::XML_STRING_TO_STRINGA(const xmlChar* testo) {
    if (testo == nullptr) return std::string();
    return IStrConv::convert_utf8_to_stringa(reinterpret_cast<const char*>(testo));
}

u8 IXMLSerializer::XML_STRING_TO_U8(const xmlChar* testo) {
    // Keeps the low eight bits and does not clamp: a text that converts to 300 (0x12C) gives 0x2C,
    // which is 44.
    return static_cast<u8>(IStrConvNum::convert_AtoU32(XML_STRING_TO_STRINGA(testo)) & 0xFFu);
}

u32 IXMLSerializer::XML_STRING_TO_U32(const xmlChar* testo) {
    return IStrConvNum::convert_AtoU32(XML_STRING_TO_STRINGA(testo));
}

s32 IXMLSerializer::XML_STRING_TO_S32(const xmlChar* testo) {
    return IStrConvNum::convert_AtoS32(XML_STRING_TO_STRINGA(testo));
}

u64 IXMLSerializer::XML_STRING_TO_U64(const xmlChar* testo) {
    return IStrConvNum::convert_AtoU64(XML_STRING_TO_STRINGA(testo));
}

float IXMLSerializer::XML_STRING_TO_FLOAT(const xmlChar* testo) {
    return IStrConvNum::convert_AtoF(XML_STRING_TO_STRINGA(testo));
}

double IXMLSerializer::XML_STRING_TO_DOUBLE(const xmlChar* testo) {
    return IStrConvNum::convert_AtoD(XML_STRING_TO_STRINGA(testo));
}

bool IXMLSerializer::XML_STRING_TO_BOOL(const xmlChar* testo) {
    // The comparison is case-sensitive: "true1" gives true, while "True", "1", "tru" and an empty
    // text give false.
    return XML_STRING_TO_STRINGA(testo).compare(0, 4, "true") == 0;
}

u32 IXMLSerializer::XML_STRING_TO_COLOR(const xmlChar* testo) {
    std::string const s = XML_STRING_TO_STRINGA(testo);
    // The length test demands all eight digits: "#FF8000", with no alpha part, has seven
    // characters and gives opaque black.
    if (s.size() != 9 || s[0] != '#') return 0xFF000000u;
    std::istringstream is(s.substr(1));
    // The classic locale keeps the digit grouping of the global locale out of the parsing.
    is.imbue(std::locale::classic());
    u32 colore = 0;
    is >> std::hex >> colore;
    return colore;
}
