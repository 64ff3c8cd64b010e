// An INI file's text held in memory: parsed once from the file's bytes,
// read and changed in place, and turned back into bytes once. It reads the
// way the Windows private-profile functions do, so that a file edited by
// hand reads the same on every system: sections and keys without regard to
// (ASCII) case, the first of a repeated section or key wins, blanks around
// keys and values ignored, one pair of matching quotes around a value
// dropped, values cut at 2047 bytes; CR, LF and CR LF all end a line. A
// change rewrites one value (or adds or removes whole lines) and keeps every
// other byte, in the file's own encoding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvelle {

constexpr std::size_t kIniMaxValue = 2047;

enum class IniEncoding {
    Bytes,    // 8-bit text: the ANSI code page or UTF-8, with or without a BOM
    Utf16Le,  // UTF-16 LE (Notepad's "Unicode"), with its byte-order mark or without
    Utf16Be,  // UTF-16 BE ("Unicode big endian"), with its byte-order mark or without
};

class IniDocument {
public:
    // An empty document, as for a file not there yet. `newline` ends the
    // lines a change adds while the text holds no line end to copy.
    explicit IniDocument(std::string newline = "\r\n");

    // The file's bytes: UTF-16 LE when they start with its byte-order mark,
    // or without one with "[", ";" or an ASCII letter followed by a NUL (and
    // then written back without a mark too); UTF-16 BE the same way, its
    // mark FE FF or a NUL then such a character; else 8-bit text. Parsing
    // never fails; any bytes make a document. A UTF-16 file is written back
    // in its own byte order.
    static IniDocument Parse(std::string bytes, std::string newline = "\r\n");

    // The bytes to write: the file as read, with the changes made since.
    std::string Serialize() const;

    IniEncoding Encoding() const { return encoding_; }
    // The values of a UTF-16 file are UTF-8 here (a unit that is no
    // character as its own three bytes); those of an 8-bit file are its bytes.
    bool IsUtf16() const { return encoding_ != IniEncoding::Bytes; }
    // An 8-bit text of ASCII alone (or none at all): the same text as UTF-16.
    bool HoldsOnlyAscii() const;
    // Makes such a text a UTF-16 LE file with its byte-order mark, for a
    // value its 8-bit code page cannot hold; the text stays the same. True
    // when the document is UTF-16 now.
    bool ConvertToUtf16();

    // The value as the private-profile functions read it, "" for a key
    // present with an empty value, nullopt when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // The same with a default for a missing value (cut to 2047 bytes too).
    std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
    // The length cut a value read gets, for a default from elsewhere.
    std::string Cut(std::string_view value) const;

    // Sets the value of the first key of that name in the first section of
    // that name, adding the key (after the section's last line that holds
    // anything) or the section (at the end) when missing. The value is cut at
    // its first CR, LF or NUL: it stays one line. A value that reads the same
    // as the line's value leaves the line exactly as it was; otherwise the
    // line keeps its key, spacing and quotes and gets the new value.
    // False, and nothing changed, for a name no line could hold (a line end
    // in it, outer blanks, "=" in a key, a key starting with ";" or "[").
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // Removes every line of that key from the first section of that name, so
    // that it reads as missing. False when there was none.
    bool Remove(std::string_view section, std::string_view key);

    // The keys of the first section of that name, in file order, each once
    // (as first spelt), or of every section name in the file.
    std::vector<std::string> Keys(std::string_view section) const;
    // The same keys each with its value as Get reads it, in one pass.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;
    std::vector<std::string> Sections() const;

    // Every key line of the first section of that name, in file order,
    // repeated keys too, in one pass over its lines: `visit(key, value)`, the
    // value as Get reads it. Both are views into the text, valid until the
    // document next changes.
    template <typename Visit>
    void VisitKeyLines(std::string_view section, const Visit& visit) const {
        for (KeyLineWalk walk = WalkKeyLines(section); NextKeyLine(walk);) visit(walk.Key, walk.Value);
    }
    // No fewer than the key lines that section has.
    std::size_t KeyLinesAtMost(std::string_view section) const;

private:
    // A key line as the index holds it, from its section's body: its name,
    // the trimmed text before "=". The rest of the line is found when the
    // key is.
    struct KeyLine {
        std::uint32_t NameBegin = 0;
        std::uint32_t NameSize = 0;
    };
    struct KeyText {
        std::size_t Begin = 0;       // first byte of the line
        std::size_t End = 0;         // one past its text, line end excluded
        std::size_t EolLength = 0;   // 0 for a last line without a line end
        std::size_t EqualsEnd = 0;   // first byte after "="
        std::size_t ValueBegin = 0;  // first byte after "=" and its blanks
    };
    // Offsets alone, so that a file of many thousand sections makes no
    // allocation a section.
    struct Section {
        std::size_t Header = 0;       // first byte of its "[...]" line
        std::size_t Body = 0;         // first byte after that line's end
        std::uint32_t NameBegin = 0;  // the trimmed name, from Header
        std::uint32_t NameSize = 0;
        mutable std::uint32_t Keys = 0;  // its key lines' slot in keyLines_ + 1, once read
        mutable bool Indexed = false;    // those key lines hold for the text as it is
        char First = 0;                  // the name's first byte in ASCII lower case, 0 for none
    };

    void Index();
    void ForgetLookUps();
    std::string_view NameOf(const Section& section) const;
    const std::vector<KeyLine>& KeyLines(std::size_t section) const;
    KeyText TextOf(std::size_t section, const KeyLine& key) const;
    std::string_view NameOf(std::size_t section, const KeyLine& key) const;
    struct KeyLineWalk {
        std::size_t Pos = 0;
        std::size_t End = 0;
        std::string_view Key;
        std::string_view Value;
    };
    KeyLineWalk WalkKeyLines(std::string_view section) const;
    bool NextKeyLine(KeyLineWalk& walk) const;
    std::size_t BodyEnd(std::size_t index) const;
    const Section* FindSection(std::string_view name, std::size_t* index = nullptr) const;
    std::optional<KeyText> FindKey(std::size_t section, std::string_view key) const;
    void Splice(std::size_t section, std::size_t at, std::size_t removed, std::string_view inserted);
    std::string_view Eol() const;

    IniEncoding encoding_ = IniEncoding::Bytes;
    bool utf16Bom_ = true;       // UTF-16: written with its byte-order mark
    std::string text_;           // 8-bit: the bytes; UTF-16: its units as (WTF-)8
    std::string oddByte_;        // UTF-16: a last byte that makes no unit
    std::size_t textStart_ = 0;  // past a UTF-8 byte-order mark
    std::string newline_;
    std::vector<Section> sections_;
    // The key lines of each section read so far, in file order.
    mutable std::vector<std::vector<KeyLine>> keyLines_;
    // The last few section names looked up, and where they are.
    static constexpr std::size_t kNoSection = SIZE_MAX;
    struct LookedUp {
        std::string Name;
        std::size_t Index = kNoSection;
        bool Used = false;
    };
    mutable std::array<LookedUp, 4> looked_;
    mutable std::size_t nextLooked_ = 0;
};

}  // namespace quorvelle
