// Typed values written into a libxml2 tree, as a child element holding the
// value as text (XML_ELEMENT_NODE) or as an attribute (XML_ATTRIBUTE_NODE),
// and read back from XML text.
#pragma once

#include "qel_types.h"

#include <libxml/tree.h>

#include <string>

class IXMLSerializer {
  public:
    IXMLSerializer() = delete;

    // Writers: the new child element for XML_ELEMENT_NODE, null otherwise.
    static xmlNodePtr NewStringChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                     std::string const& valore);
    static xmlNodePtr NewU8Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome, u8 valore);
    static xmlNodePtr NewU32Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome, u32 valore);
    static xmlNodePtr NewS32Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome, s32 valore);
    static xmlNodePtr NewU64Child(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome, u64 valore);
    static xmlNodePtr NewFloatChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                    float valore);
    static xmlNodePtr NewDoubleChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                                     double valore);
    static xmlNodePtr NewBoolChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome, bool valore);
    // ARGB colour written as "#AARRGGBB".
    static xmlNodePtr NewColorChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome, u32 colore);
    static xmlNodePtr NewChild(xmlElementType tipo, xmlNodePtr parent, const xmlChar* nome,
                               const xmlChar* testo);

    // Readers; a null text reads as the empty text.
    static std::string XML_STRING_TO_STRINGA(const xmlChar* testo);
    static u8 XML_STRING_TO_U8(const xmlChar* testo);
    static u32 XML_STRING_TO_U32(const xmlChar* testo);
    static s32 XML_STRING_TO_S32(const xmlChar* testo);
    static u64 XML_STRING_TO_U64(const xmlChar* testo);
    static float XML_STRING_TO_FLOAT(const xmlChar* testo);
    static double XML_STRING_TO_DOUBLE(const xmlChar* testo);
    // True when the text begins with "true".
    static bool XML_STRING_TO_BOOL(const xmlChar* testo);
    // "#AARRGGBB"; anything else gives opaque black 0xFF000000.
    static u32 XML_STRING_TO_COLOR(const xmlChar* testo);
};
