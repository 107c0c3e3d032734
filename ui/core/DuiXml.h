// The toolkit's thin XML layer: a parsed document and small node and attribute values that refer
// into it. Every skin reader walks XML through these; an empty node or attribute answers empty.
// A document belongs to the calling thread's load of skin XML (SkinLoad.h), and begins one when
// the thread is in none: the load then lasts as long as the document.
#pragma once

#include <pugixml.hpp>

#include <windows.h>

#include "core/SkinLoad.h"

class DuiXmlAttribute {
public:
    DuiXmlAttribute() = default;
    explicit DuiXmlAttribute(pugi::xml_attribute attribute) : attribute_(attribute) {}

    BOOL IsValid() const { return attribute_ ? TRUE : FALSE; }
    LPCWSTR Name() const { return attribute_.name(); }
    LPCWSTR Value() const { return attribute_.value(); }
    DuiXmlAttribute NextAttribute() const { return DuiXmlAttribute(attribute_.next_attribute()); }

private:
    pugi::xml_attribute attribute_;
};

class DuiXmlNode {
public:
    DuiXmlNode() = default;
    explicit DuiXmlNode(pugi::xml_node node) : node_(node) {}

    BOOL IsValid() const { return node_ ? TRUE : FALSE; }
    LPCWSTR Name() const { return node_.name(); }
    LPCWSTR Value() const { return node_.value(); }
    DuiXmlNode FirstChild() const { return DuiXmlNode(node_.first_child()); }
    DuiXmlNode LastChild() const { return DuiXmlNode(node_.last_child()); }
    DuiXmlNode NextSibling() const { return DuiXmlNode(node_.next_sibling()); }
    DuiXmlNode Parent() const { return DuiXmlNode(node_.parent()); }
    BOOL IsSame(const DuiXmlNode& other) const { return node_ == other.node_ ? TRUE : FALSE; }
    // Names are compared exactly.
    DuiXmlNode Child(LPCWSTR name) const { return DuiXmlNode(node_.child(name)); }
    DuiXmlNode NextSiblingByName(LPCWSTR name) const { return DuiXmlNode(node_.next_sibling(name)); }
    DuiXmlAttribute Attribute(LPCWSTR name) const { return DuiXmlAttribute(node_.attribute(name)); }
    // Attributes come in document order.
    DuiXmlAttribute FirstAttribute() const { return DuiXmlAttribute(node_.first_attribute()); }

private:
    pugi::xml_node node_;
};

class DuiXmlDocument {
public:
    DuiXmlDocument() = default;
    // Ends the load the document began.
    ~DuiXmlDocument();
    DuiXmlDocument(const DuiXmlDocument&) = delete;
    DuiXmlDocument& operator=(const DuiXmlDocument&) = delete;

    // Elements nested deeper than this are refused: the whole document reads as empty, so that no
    // reader that walks the tree by recursion can run out of stack.
    static const int kMaxDepth = 256;
    // Files larger than this are refused before they are read: no skin XML comes near it.
    static constexpr ULONGLONG kMaxFileSize = 64 * 1024 * 1024;

    // Each parse replaces the document's tree. Options and encoding are the parser's; whitespace
    // in attribute values is never turned into blanks, whatever the options say.
    pugi::xml_parse_result LoadFromFile(LPCWSTR path, unsigned options = pugi::parse_default,
                                        pugi::xml_encoding encoding = pugi::encoding_auto);
    pugi::xml_parse_result LoadFromString(LPCWSTR text, unsigned options = pugi::parse_default);
    // Decodes exactly size bytes of UTF-8 and parses the text (a leading byte-order mark is skipped).
    pugi::xml_parse_result LoadFromUtf8(const BYTE* data, DWORD size, unsigned options);

    // The document joins the calling thread's load, beginning one when the thread is in none.
    void JoinLoad();
    // The parsed tree, to be shared by another document of the load that takes the same file;
    // null before a parse.
    const SkinLoad::Tree& Tree() const { return tree_; }
    void Share(const SkinLoad::Tree& tree);

    // The top-level element of that name.
    DuiXmlNode Child(LPCWSTR name) const {
        return tree_ != nullptr ? DuiXmlNode(tree_->child(name)) : DuiXmlNode();
    }

private:
    // The parse's result for the tree, which is emptied when it nests too deeply.
    pugi::xml_parse_result RefuseTooDeep(pugi::xml_document& tree, pugi::xml_parse_result result,
                                         LPCWSTR source);
    // The file's size is within kMaxFileSize (a log line when it is not).
    static BOOL SizeAccepted(LPCWSTR path);

    SkinLoad::Tree tree_;
    BOOL beganLoad_ = FALSE;   // the load lasts while this document lives
};
