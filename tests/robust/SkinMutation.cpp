// Hostile skin files and archives for the mutation tests.
#include "SkinMutation.h"

#include <vector>

namespace zt::robust {

namespace {

// Half-open offsets into the text: the name runs from nameAt up to nameEnd, which is the '=', and
// the value runs from valueAt, just past the opening quote, up to valueEnd, the closing quote.
struct Span {
    size_t nameAt, nameEnd, valueAt, valueEnd;
};

// Every name="value" pair of the text.
std::vector<Span> Attributes(const std::string& xml) {
    std::vector<Span> spans;
    // Each `="` anchors one span, and the name is found by walking back over letters, digits, '-'
    // and '_'. For `<a pos="1">` the `="` is at 6, the name walks back to 3, and the value's
    // closing quote is at 9, giving {3, 6, 8, 9}.
    for (size_t at = xml.find("=\""); at != std::string::npos; at = xml.find("=\"", at + 2)) {
        size_t nameAt = at;
        while (nameAt > 0 &&
               (isalnum(uint8_t(xml[nameAt - 1])) || xml[nameAt - 1] == '-' || xml[nameAt - 1] == '_'))
            --nameAt;
        size_t end = xml.find('"', at + 2);
        // A `="` with no name before it, or with no closing quote after it, is skipped rather than
        // ending the scan.
        if (end == std::string::npos || nameAt == at) continue;
        spans.push_back(Span{nameAt, at, at + 2, end});
    }
    return spans;
}

// The value tables are grouped by the kind of attribute HostileValue matches them to: positions,
// colours, numbers, image and file paths, texts and fonts.
const char* const kPositions[] = {"-2147483648,0,2147483647,-0",
                                  "|%-,",
                                  "%200,%-50,%999999,|-7",
                                  "",
                                  ",,,",
                                  "0,0,-0,-0,5,6",
                                  "99999999999999999999,1",
                                  "-0,-0,0,0",
                                  "|-99999,|99999,%,%",
                                  "1",
                                  "0,0,-2147483647,-2147483647",
                                  "%-100,%-100,%100,%100"};
const char* const kColours[] = {"ZZZZZZ",        "#12",         "300,-5,99999999999,1",    ",", "F", "",
                                "1,2,3,4,5,6,7", "-1,-1,-1,-1", "FFFFFFFFFFFFFFFFFFFFFFFF"};
const char* const kNumbers[] = {
    "-2147483648", "2147483647", "99999999999999999999", "0x10", "-1", "0", "", "1e9", "65536",
    "-0",          "4294967295"};
const char* const kImages[] = {"skins\\missing.png",
                               "..\\..\\..\\..\\windows\\win.ini",
                               "C:\\",
                               "skins\\",
                               "skin:",
                               "skin:IDB_MISSING",
                               "res:99999",
                               "res:-1",
                               "[loop]",
                               "\\\\?\\C:\\x",
                               "\\\\127.0.0.1\\share\\x.png",
                               "xml\\resource.xml",
                               "skins\\tray.ico",
                               "skins\\logo.png:stream",
                               "CON",
                               "NUL.png"};
const char* const kTexts[] = {"[APP_NAME][APP_NAME][APP_NAME]",
                              "[",
                              "]",
                              "[]",
                              "%s%s%s%n",
                              "[x[y[z]]]",
                              "\xE4\xB8",
                              "\xC0\x80",
                              "\xFF\xFE",
                              "\xED\xA0\x80",
                              "&#0;",
                              "&#xD800;",
                              "&amp;&lt;"};
const char* const kFonts[] = {"100000", "-5", "0", "", "Arial,Arial,Arial", "\xE5\xAE\x8B\xE4\xBD\x93"};

std::string HostileValue(const std::string& name, Rng& rng) {
    std::string value;
    // The first matching rule wins, so a name such as "crimg" counts as a colour. Any name no rule
    // matches gets a number.
    if (name == "pos")
        value = rng.Pick(kPositions);
    else if (name.compare(0, 2, "cr") == 0)
        value = rng.Pick(kColours);
    else if (name.find("img") != std::string::npos || name.find("image") != std::string::npos ||
             name == "file" || name == "xml" || name == "frame" || name == "icon")
        value = rng.Pick(kImages);
    else if (name.find("font") != std::string::npos || name == "size")
        value = rng.Pick(kFonts);
    else if (name == "title" || name == "tip" || name == "action" || name == "value" || name == "text")
        value = rng.Pick(kTexts);
    else
        value = rng.Pick(kNumbers);
    // Chance(5) appends a run of 1 + Below(70000) copies of '9' or 'A' to the chosen value, to
    // make an oversized value.
    if (rng.Chance(5)) value.append(size_t(1 + rng.Below(70000)), rng.Chance(50) ? '9' : 'A');
    return value;
}

std::string ReplaceValues(std::string& xml, Rng& rng) {
    std::vector<Span> spans = Attributes(xml);
    // "no values" is returned with the text left as it was.
    if (spans.empty()) return "no values";
    std::string names;
    // Each pass replaces one value picked at random, and 1 + Below(4) passes are made. The same
    // attribute may be picked more than once.
    for (int i = 0, n = 1 + rng.Below(4); i < n; ++i) {
        const Span& span = spans[size_t(rng.Below(int(spans.size())))];
        std::string name = xml.substr(span.nameAt, span.nameEnd - span.nameAt);
        std::string value = HostileValue(name, rng);
        xml.replace(span.valueAt, span.valueEnd - span.valueAt, value);
        // The description lists each name replaced, and adds its length when the value is over 100
        // characters.
        names += " " + name + (value.size() > 100 ? "(" + std::to_string(value.size()) + " long)" : "");
        // The spans must be found again after each replace, because a value of another length
        // shifts every offset after it.
        spans = Attributes(xml);
        if (spans.empty()) break;
    }
    return "values of" + names;
}

// Where children can go: after the first "<body>" or "<root>", else after the first element.
size_t ChildSlot(const std::string& xml) {
    // The tags are tried in this order, and the first one found decides the slot: the position
    // just past the next '>' after it.
    for (const char* open : {"<body>", "<root>", "<menu", "<dlg", "<popup"}) {
        size_t at = xml.find(open);
        if (at != std::string::npos) return xml.find('>', at) + 1;
    }
    // If no tag is found, the slot is after the first '>' that follows the "?>" of the
    // declaration, or after the first '>' of the text when there is no declaration. With no '>' at
    // all, the slot is the end of the text.
    size_t at = xml.find('>', xml.find("?>") == std::string::npos ? 0 : xml.find("?>") + 2);
    return at == std::string::npos ? xml.size() : at + 1;
}

std::string Nest(std::string& xml, Rng& rng) {
    static const int kDepths[] = {64, 300, 2000, 20000};
    // At depth 20000 the insert adds about 540,000 bytes: 20 bytes of "<div ...>" and 6 of
    // "</div>" per level, plus the inner text.
    int depth = rng.Pick(kDepths);
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<div pos=\"1,1,-1,-1\">";
        close += "</div>";
    }
    // Every level's opening tag goes before the single text and every closing tag after it, so the
    // nesting stays well formed.
    xml.insert(ChildSlot(xml), open + "<text pos=\"0,0,10,10\" title=\"x\"/>" + close);
    return "nested " + std::to_string(depth) + " deep";
}

std::string ManyChildren(std::string& xml, Rng& rng) {
    static const char* const kChildren[] = {
        "<text pos=\"0,0,10,10\" title=\"x\"/>", "<res type=\"str\" name=\"s\" value=\"[s]\"/>",
        "<button pos=\"%5,%5\" width=\"9\" height=\"9\" image=\"skin:IDB_LOGO\"/>", "<div/>"};
    static const int kCounts[] = {100, 1000, 3000};
    std::string child = rng.Pick(kChildren);
    std::string children;
    // All the children are copies of one element picked once, so 3000 copies of the longest one
    // add about 223 KB.
    int count = rng.Pick(kCounts);
    for (int i = 0; i < count; ++i)
        children += child;
    xml.insert(ChildSlot(xml), children);
    return std::to_string(count) + " x " + child;
}

std::string IncludeSelf(std::string& xml, const std::wstring& selfName, Rng& rng) {
    std::string self = Utf8(selfName);
    // The file names itself either as a resource file or as a panel's sub-file. The element is
    // written twice, so the file includes itself twice at one level.
    std::string element = rng.Chance(50) ? "<res type=\"res\" file=\"" + self + "\"/>"
                                         : "<div pos=\"0,0,-0,-0\" xml=\"" + self + "\"/>";
    xml.insert(ChildSlot(xml), element + element);
    return "includes itself";
}

std::string BadUtf8(std::string& xml, Rng& rng) {
    static const char* const kBad[] = {"\xC0\x80",         "\xFF",         "\x80\x80",     "\xE4\xB8",
                                       "\xF4\x90\x80\x80", "\xED\xA0\x80", "\xEF\xBB\xBF", "",
                                       "\xFE\xFF"};
    std::vector<Span> spans = Attributes(xml);
    for (int i = 0, n = 1 + rng.Below(3); i < n; ++i) {
        // Most inserts go at the start of an attribute value. Chance(20), or a text with no
        // attributes, puts the insert anywhere, up to and including the end of the text.
        size_t at = spans.empty() || rng.Chance(20) ? size_t(rng.Below(int(xml.size() + 1)))
                                                    : spans[size_t(rng.Below(int(spans.size())))].valueAt;
        std::string bad = rng.Pick(kBad);
        // The empty entry of kBad stands for one NUL byte, inserted in its place.
        if (bad.empty()) bad.assign(1, '\0');
        xml.insert(at, bad);
        spans = Attributes(xml);
    }
    return "bad UTF-8";
}

// The text as UTF-16 (little- or big-endian, with or without a byte-order mark), then damaged
// as UTF-16: lone surrogates, a cut half character.
std::string AsUtf16(std::string& xml, Rng& rng) {
    std::wstring text = Wide(xml);
    // The lone code unit comes from 0xD800 to 0xDFFF, so it can be a high or a low surrogate.
    if (rng.Chance(50) && !text.empty())
        text.insert(size_t(rng.Below(int(text.size()))), 1, wchar_t(0xD800 + rng.Below(0x800)));
    bool big = rng.Chance(30);
    std::string out;
    // With Chance(70) a byte-order mark is written, matching the byte order picked just above.
    if (rng.Chance(70)) out = big ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t c : text) {
        // Each code unit is written as two bytes, high byte first when big-endian, low byte first
        // otherwise.
        char lo = char(c & 0xFF), hi = char(c >> 8);
        out += big ? hi : lo;
        out += big ? lo : hi;
    }
    // Dropping the last byte leaves an odd byte count, cutting the final character in half.
    if (rng.Chance(30)) out.pop_back();
    xml = out;
    return big ? "UTF-16 big-endian" : "UTF-16";
}

}  // namespace

std::string MutateSkinXml(const std::string& source, const std::wstring& selfName, Rng& rng,
                          std::string* what) {
    std::string xml = source;
    std::string done;
    // Below(8) has eight outcomes. Outcomes 0 and 1 both replace values, giving that mutation
    // twice the weight of each of the others, and outcome 7 falls through to raw byte mutation.
    switch (rng.Below(8)) {
        case 0:
        case 1:
            done = ReplaceValues(xml, rng);
            break;
        case 2:
            done = Nest(xml, rng);
            break;
        case 3:
            done = ManyChildren(xml, rng);
            break;
        case 4:
            done = IncludeSelf(xml, selfName, rng);
            break;
        case 5:
            done = BadUtf8(xml, rng);
            break;
        case 6:
            done = AsUtf16(xml, rng);
            break;
        default:
            MutateBytes(xml, rng);
            done = "bytes";
            break;
    }
    // With Chance(15), the result of any case, byte mutation included, gets a second byte pass.
    if (rng.Chance(15)) {
        MutateBytes(xml, rng);
        done += ", bytes";
    }
    // `what` may be null, and the description is then dropped.
    if (what) *what = done;
    return xml;
}

namespace {

// Offsets of the records that start with a signature.
std::vector<size_t> Records(const std::string& zip, uint32_t signature) {
    std::vector<size_t> at;
    std::string key(4, '\0');
    PutU32(key, 0, signature);
    // The search resumes one byte past each hit, so overlapping matches are found. Signature bytes
    // that occur inside stored file data are counted as records too.
    for (size_t p = zip.find(key); p != std::string::npos; p = zip.find(key, p + 1))
        at.push_back(p);
    return at;
}

}  // namespace

std::string MutateZip(const std::string& source, Rng& rng) {
    std::string zip = source;
    // The three signatures are the ZIP local header, the central directory entry and the
    // end-of-directory record. Their offsets are found once, in the unmutated archive.
    std::vector<size_t> local = Records(zip, 0x04034b50);
    std::vector<size_t> central = Records(zip, 0x02014b50);
    std::vector<size_t> end = Records(zip, 0x06054b50);
    auto pick = [&](const std::vector<size_t>& records) {
        return records[size_t(rng.Below(int(records.size())))];
    };
    for (int i = 0, n = 1 + rng.Below(3); i < n; ++i) {
        switch (rng.Below(6)) {
            case 0:  // cut
                // A cut ends all mutation at once, so no later write can land past the new end.
                zip.resize(size_t(rng.Below(int(zip.size()))));
                return zip;
            case 1:  // checksum
                // Offset 14 of a local header and offset 16 of a central entry hold the CRC-32.
                if (!local.empty()) PutU32(zip, pick(local) + 14, rng.Next());
                if (!central.empty() && rng.Chance(70)) PutU32(zip, pick(central) + 16, rng.Next());
                break;
            case 2:  // declared sizes
                // The compressed and uncompressed sizes sit at 20 and 24 in a central entry, and
                // at 18 and 22 in a local header.
                if (!central.empty()) PutU32(zip, pick(central) + (rng.Chance(50) ? 20 : 24), EdgeValue(rng));
                if (!local.empty() && rng.Chance(50))
                    PutU32(zip, pick(local) + (rng.Chance(50) ? 18 : 22), EdgeValue(rng));
                break;
            case 3:  // the directory's counts, size and offset
                if (!end.empty()) {
                    size_t at = pick(end);
                    static const size_t kFields[] = {8, 10, 12, 16, 20};
                    size_t field = rng.Pick(kFields);
                    // In the end record, the fields at 8, 10 and 20 are 16-bit: the entry counts
                    // and the comment length. Those at 12 and 16 are 32-bit: the directory's size
                    // and its offset.
                    if (field < 12 || field == 20)
                        PutU16(zip, at + field, uint16_t(EdgeValue(rng)));
                    else
                        PutU32(zip, at + field, EdgeValue(rng));
                }
                break;
            case 4:  // name lengths and offsets of the directory's entries
                if (!central.empty()) {
                    size_t at = pick(central);
                    // In a central entry, offset 28 holds the 16-bit name length and offset 42 the
                    // 32-bit offset of its local header.
                    if (rng.Chance(50))
                        PutU16(zip, at + 28, uint16_t(EdgeValue(rng)));
                    else
                        PutU32(zip, at + 42, EdgeValue(rng));
                }
                break;
            default:
                MutateBytes(zip, rng);
                break;
        }
    }
    return zip;
}

}  // namespace zt::robust
