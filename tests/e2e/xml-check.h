// Test helper: a strict check that a text is one well-formed XML document
// (declaration, one root element, matched tags, quoted attributes, known
// entities), and the elements it holds, for the drawings of the dump tool.
#pragma once

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Walks the text once from front to back with a single offset that every step of the parse shares.
// Each turn of the main loop takes the character data up to the next "<" and then one whole tag. A
// stack of open names pairs end tags with start tags, while start tags are also recorded in a flat
// list without their nesting. The first fault ends the walk.
struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;  // values with entities still in
};

// After a failure, elements still holds the tags completed before the fault, so wellFormed must be
// looked at first.
struct XmlCheck {
  bool wellFormed{false};
  std::string problem;            // the first thing wrong, with its offset
  std::vector<XmlElement> elements;  // every element, in document order
};

inline XmlCheck checkXml(std::string_view text) {
  XmlCheck check;
  std::size_t at = 0;
  auto fail = [&](const std::string& what) {
    check.problem = what + " at offset " + std::to_string(at);
    return check;
  };
  auto isNameChar = [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' ||
           c == '.';
  };
  auto name = [&]() {
    std::size_t start = at;
    while (at < text.size() && isNameChar(text[at])) ++at;
    return std::string(text.substr(start, at - start));
  };
  auto skipSpace = [&]() {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  };
  // Character data or an attribute value: "&" only in the five entities or
  // a character reference, and never "<".
  auto validText = [](std::string_view t) {
    for (std::size_t i = 0; i < t.size(); ++i) {
      if (t[i] == '<') return false;
      if (t[i] != '&') continue;
      std::size_t end = t.find(';', i);
      if (end == std::string_view::npos) return false;
      // For "a &lt; b", i is 2 and end is 5, so this takes two characters from 3: "lt".
      std::string_view entity = t.substr(i + 1, end - i - 1);
      if (entity != "amp" && entity != "lt" && entity != "gt" && entity != "quot" &&
          entity != "apos" && !entity.starts_with('#'))
        return false;
    }
    return true;
  };

  if (text.starts_with("<?xml")) {
    at = text.find("?>");
    if (at == std::string_view::npos) return fail("unended declaration");
    at += 2;
  }
  std::vector<std::string> open;
  bool rootSeen = false;
  for (;;) {
    std::size_t lt = text.find('<', at);
    std::string_view between = text.substr(at, lt == std::string_view::npos ? text.npos : lt - at);
    if (!validText(between)) return fail("bad character data");
    // White space alone may stand before and after the root element, where no name is open.
    if (open.empty() && between.find_first_not_of(" \t\r\n") != std::string_view::npos)
      return fail("text outside the root element");
    if (lt == std::string_view::npos) break;
    at = lt + 1;
    if (text.substr(at).starts_with("/")) {
      ++at;
      std::string closing = name();
      skipSpace();
      // The emptiness and range tests come first because back() and text[at] need something to
      // read.
      if (open.empty() || open.back() != closing || at >= text.size() || text[at] != '>')
        return fail("mismatched end tag </" + closing + ">");
      open.pop_back();
      ++at;
      continue;
    }
    if (open.empty() && rootSeen) return fail("a second root element");
    XmlElement element;
    element.name = name();
    // "!" and "?" are not name characters, so comments, CDATA sections and later processing
    // instructions are refused here.
    if (element.name.empty()) return fail("tag without a name");
    for (;;) {
      std::size_t before = at;
      skipSpace();
      if (at >= text.size()) return fail("unended tag");
      // Tested before the missing-space check, since "<a>" and "<a b='1'/>" need no space before
      // their end.
      if (text[at] == '>' || text.substr(at).starts_with("/>")) break;
      // No space was skipped, as at the c in <a b="1"c="2">.
      if (at == before) return fail("attributes run together");
      std::string attribute = name();
      if (attribute.empty() || at >= text.size() || text[at] != '=') return fail("bad attribute");
      ++at;
      if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return fail("unquoted value");
      // Only the same quote ends the value, so the other kind may appear inside it.
      char quote = text[at++];
      std::size_t end = text.find(quote, at);
      if (end == std::string_view::npos) return fail("unended value");
      std::string_view value = text.substr(at, end - at);
      if (!validText(value)) return fail("bad attribute value");
      if (!element.attributes.emplace(attribute, std::string(value)).second)
        return fail("repeated attribute " + attribute);
      at = end + 1;
    }
    rootSeen = true;
    const bool empty = text[at] == '/';
    at += empty ? 2 : 1;
    // The name is copied here before the next line moves the element away.
    if (!empty) open.push_back(element.name);
    check.elements.push_back(std::move(element));
  }
  if (!open.empty()) return fail("unclosed <" + open.back() + ">");
  if (!rootSeen) return fail("no root element");
  check.wellFormed = true;
  return check;
}
