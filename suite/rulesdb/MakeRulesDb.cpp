// Makes the installation's rules database: MakeRulesDb <output file> <Settings.ini>
// writes the sample rules into a new database encrypted with the password set in that
// Settings.ini, checks that every rule reads back through the codec, and only then puts the
// file in place.
#include <windows.h>

#include <cstdio>
#include <string>

#include "CppSQLite3DB.h"
#include "CppSQLite3Exception.h"
#include "RulesData.h"
#include "SampleRules.h"

namespace {

// The tables made in each new database.
const char* const kTables[] = {"rule_desc", "rule_api", "rule_fun"};

// Turns forward slashes into backslashes and resolves a relative path against the current folder.
// A failure, or a result of MAX_PATH or more, gives an empty path, which wmain rejects for the
// output.
std::wstring FullPath(std::wstring path) {
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    wchar_t full[MAX_PATH];
    DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    return length && length < MAX_PATH ? std::wstring(full, length) : std::wstring();
}

std::string Utf8(const std::wstring& text) {
    // The size returned counts the terminator, so an empty text gives 1, and the result is an
    // empty string with no second call.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size - 1 : 0), '\0');
    if (size > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], size, nullptr, nullptr);
    return out;
}

void WriteRules(const std::wstring& path, const std::string& password) {
    CppSQLite3DB db;
    db.open(Utf8(path));
    // The key is set right after opening, before any statement reaches the file.
    db.key(password.data(), int(password.size()));
    // All tables and rows go in one transaction. An exception before the commit leaves it
    // uncommitted, and wmain then deletes the file.
    db.execDML("begin");
    for (const char* table : kTables)
        db.execDML(std::string("create table ") + table + "(id integer, info text)");
    for (const SampleRule& rule : kSampleRules) {
        // Compiled once per rule because the table name is part of the statement text and cannot
        // be bound.
        CppSQLite3Statement insert =
            db.compileStatement(std::string("insert into ") + rule.table + " values(?, ?)");
        insert.bind(1, rule.id);
        insert.bind(2, std::string(rule.info));
        insert.execDML();
    }
    db.execDML("commit");
}

// Every rule, read back through the codec as the program reads it.
bool ReadsBack(const std::wstring& path, const std::string& password) {
    // Opens the file through RulesData as the program does, so a password or codec mismatch shows
    // up as a thrown error or a differing text. Rules of any table other than rule_desc and
    // rule_api go to GetRuleFun.
    RulesData rules(path, password);
    for (const SampleRule& rule : kSampleRules) {
        std::string table = rule.table;
        std::string text = table == "rule_desc"  ? rules.GetRuleDesc(rule.id)
                           : table == "rule_api" ? rules.GetRuleApi(rule.id)
                                                 : rules.GetRuleFun(rule.id);
        if (text != rule.info) {
            fprintf(stderr, "MakeRulesDb: rule %s %d does not read back\n", rule.table, rule.id);
            return false;
        }
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: MakeRulesDb <output file> <Settings.ini>\n");
        // Exit code 2 marks wrong usage; every other failure returns 1.
        return 2;
    }
    std::wstring output = FullPath(argv[1]), settings = FullPath(argv[2]);
    std::string password = RulesData::ReadPassword(settings);
    if (output.empty() || password.empty()) {
        fprintf(stderr, "MakeRulesDb: no output path, or no password in %s\n", Utf8(settings).c_str());
        return 1;
    }
    // Building beside the output, after deleting any leftover, means a stale file is never
    // reopened. The output is replaced only once every rule reads back.
    std::wstring temporary = output + L".new";
    DeleteFileW(temporary.c_str());
    try {
        WriteRules(temporary, password);
        if (!ReadsBack(temporary, password)) {
            DeleteFileW(temporary.c_str());
            return 1;
        }
    } catch (const CppSQLite3Exception& e) {
        fprintf(stderr, "MakeRulesDb: %s\n", e.errorMessage());
        DeleteFileW(temporary.c_str());
        return 1;
    }
    // If the move fails, the checked temporary file stays where it is.
    if (!MoveFileExW(temporary.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        fprintf(stderr, "MakeRulesDb: cannot write %s (error %lu)\n", Utf8(output).c_str(), GetLastError());
        return 1;
    }
    printf("MakeRulesDb: %d rules written to %s\n", int(sizeof(kSampleRules) / sizeof(kSampleRules[0])),
           Utf8(output).c_str());
    return 0;
}
