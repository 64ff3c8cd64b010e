// The lock's settings on any file: what is read is a list without empty or
// repeated (ASCII case aside) names, and what the exit writes reads back.
// The input's first line says what the user changed, the rest is the file:
//   first character  W, C or M: the mode chosen now (anything else: unchanged)
//   then, one per program read, in order: k keep, r take off, m another mode
//   then "+" name "|" mode character, for each program added
// In a name, "~" stands for LF, "^" for CR, "`" for NUL, "_" for a tab, "@"
// for a Chinese name and "#" for an accented letter; other bytes above
// ASCII are dropped.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/AsciiCase.h"
#include "settings/IniDocument.h"
#include "settings/LockSettings.h"

namespace {

using quorvelle::AutoLockProgram;
using quorvelle::ClipMode;

ClipMode ModeOf(char c) {
    switch (c) {
        case 'C':
            return ClipMode::Client;
        case 'M':
            return ClipMode::Monitor;
        default:
            return ClipMode::Window;
    }
}

ClipMode Next(ClipMode mode) {
    return mode == ClipMode::Window   ? ClipMode::Client
           : mode == ClipMode::Client ? ClipMode::Monitor
                                      : ClipMode::Window;
}

std::string Name(std::string_view coded) {
    std::string name;
    for (const char c : coded) {
        switch (c) {
            case '~':
                name += '\n';
                break;
            case '^':
                name += '\r';
                break;
            case '`':
                name += '\0';
                break;
            case '_':
                name += '\t';
                break;
            case '@':
                name += "游戏";
                break;
            case '#':
                name += "é";
                break;
            default:
                // Names come from the system as UTF-8: other bytes stand
                // for nothing.
                if (static_cast<unsigned char>(c) < 0x80) name += c;
        }
    }
    return name;
}

const AutoLockProgram* Find(const std::vector<AutoLockProgram>& list, std::string_view name) {
    for (const AutoLockProgram& entry : list) {
        if (quorvelle::EqualsIgnoringAsciiCase(entry.Name, name)) return &entry;
    }
    return nullptr;
}

// Whether a key line of a file in that encoding can hold the name, as the
// document itself judges it on a file of its own.
bool Holdable(const std::string& name, bool utf16) {
    quorvelle::IniDocument scratch = quorvelle::IniDocument::Parse(utf16 ? "\xFF\xFE" : "");
    return scratch.Set(quorvelle::kSectionAutoLock, name, "Window");
}

void Check(bool ok) {
    if (!ok) std::abort();
}

// The lock's part of what the start reads: the mode and the list.
quorvelle::SettingsRead ReadLock(const quorvelle::IniDocument& document, quorvelle::FileTextCodec& codec) {
    quorvelle::SettingsRead read;
    quorvelle::ReadLockSettings(document, codec, read);
    return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t eol = input.find('\n');
    const std::string_view control = eol == std::string_view::npos ? input : input.substr(0, eol);
    const std::string bytes(eol == std::string_view::npos ? std::string_view() : input.substr(eol + 1));

    quorvelle::Utf8FileCodec codec;
    quorvelle::IniDocument document = quorvelle::IniDocument::Parse(bytes);
    const quorvelle::SettingsRead read = ReadLock(document, codec);
    const std::vector<AutoLockProgram>& programs = read.Values.AutoLock;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        Check(!programs[i].Name.empty());
        for (std::size_t j = 0; j < i; ++j) {
            Check(!quorvelle::EqualsIgnoringAsciiCase(programs[i].Name, programs[j].Name));
        }
    }

    // Nothing changed: nothing is written, every byte stays.
    quorvelle::WriteLockSettings(document, codec, read, read.Values);
    Check(document.Serialize() == quorvelle::IniDocument::Parse(bytes).Serialize());

    quorvelle::Settings now;
    now.ClipTo = read.Values.ClipTo;
    std::size_t at = 0;
    if (at < control.size()) {
        const char c = control[at++];
        if (c == 'W' || c == 'C' || c == 'M') now.ClipTo = ModeOf(c);
    }
    std::vector<std::string> removed;
    for (const AutoLockProgram& entry : programs) {
        const char op = at < control.size() && control[at] != '+' ? control[at++] : 'k';
        if (op == 'r') {
            removed.push_back(entry.Name);
        } else {
            now.AutoLock.push_back({entry.Name, op == 'm' ? Next(entry.Mode) : entry.Mode});
        }
    }
    while (at < control.size()) {
        if (control[at++] != '+') continue;
        const std::size_t bar = control.find('|', at);
        const std::size_t end = bar == std::string_view::npos ? control.size() : bar;
        const std::string name = Name(control.substr(at, end - at));
        at = end;
        ClipMode mode = ClipMode::Window;
        if (bar != std::string_view::npos && bar + 1 < control.size()) {
            mode = ModeOf(control[bar + 1]);
            at = bar + 2;
        }
        // The program lists a name once; an empty one is never offered.
        if (name.empty() || Find(now.AutoLock, name) != nullptr) continue;
        now.AutoLock.push_back({name, mode});
    }

    quorvelle::WriteLockSettings(document, codec, read, now);
    const quorvelle::IniDocument again = quorvelle::IniDocument::Parse(document.Serialize());
    const quorvelle::SettingsRead backRead = ReadLock(again, codec);
    const quorvelle::Settings& back = backRead.Values;

    Check(back.ClipTo == now.ClipTo);
    for (const AutoLockProgram& entry : now.AutoLock) {
        const AutoLockProgram* found = Find(back.AutoLock, entry.Name);
        const AutoLockProgram* before = Find(programs, entry.Name);
        // A program the file has in that mode stays; one added or changed is
        // written when a key line can hold its name, and only then (it stays
        // as the file had it, or out of it).
        if ((before != nullptr && before->Mode == entry.Mode) || Holdable(entry.Name, document.IsUtf16())) {
            Check(found != nullptr && found->Mode == entry.Mode);
        } else if (before != nullptr) {
            Check(found != nullptr && found->Mode == before->Mode);
        } else {
            Check(found == nullptr);
        }
    }
    // Taken off, unless listed again under any spelling.
    for (const std::string& name : removed) {
        if (Find(now.AutoLock, name) == nullptr) Check(Find(back.AutoLock, name) == nullptr);
    }
    // Nothing else comes in.
    for (const AutoLockProgram& entry : back.AutoLock) Check(Find(now.AutoLock, entry.Name) != nullptr);
    return 0;
}
