// The texts of a captured defence event: the rule texts looked up by id in the encrypted rules
// database "notifyc.bin" beside the program, and the event's payload decoded into display
// strings. Built for one event and discarded after it; keeps no state between events.
#pragma once

#include <cstdint>
#include <string>

class CppSQLite3DB;

// What the alert dialog shows of a captured event.
struct CapturedEventText {
    std::wstring description;
    std::wstring operation;
    std::wstring function;
    std::wstring processPath;
    std::wstring firstString;
    std::wstring secondString;
    std::wstring valueText;
};

class RulesData {
public:
    // The rules database and its password setting (Settings.ini, section "RULES", key
    // "PASSWORD") in the program's folder.
    RulesData();
    // The same in another folder (ending with or without a backslash).
    explicit RulesData(const std::wstring& folder);
    RulesData(const std::wstring& databasePath, const std::string& password);
    virtual ~RulesData();

    // The rule texts of "rule_desc", "rule_api" and "rule_fun" for an id; empty when the table,
    // the id or the database file is missing. Database failures (a wrong password, a damaged
    // file, found by a check of the whole file at the first lookup, a file that is there but
    // cannot be read) are thrown as CppSQLite3Exception.
    // The texts are UTF-8, as the database stores them, never the system's ANSI code page: a
    // caller that needs ANSI or UTF-16 text (the defence bridge) converts them where it takes them
    // (CFunLib has the conversions). DecodeCapturedEvent converts them itself to UTF-16.
    std::string GetRuleDesc(int id);
    std::string GetRuleApi(int id);
    std::string GetRuleFun(int id);

    // Fills every text of an event. Throws CppSQLite3Exception as the lookups do.
    void DecodeCapturedEvent(CapturedEventText& out, int descId, int apiId, int funId, unsigned pathBytes,
                             const wchar_t* path, int payloadLength, const uint8_t* payload);

    // The parts of the decoding that need no database, for the callers' and the tests' use.
    static std::wstring DecodeProcessPath(unsigned pathBytes, const wchar_t* path);
    static void DecodePayload(CapturedEventText& out, int payloadLength, const uint8_t* payload);

    // The password setting of a Settings.ini file, as its UTF-8 bytes.
    static std::string ReadPassword(const std::wstring& settingsPath);
    // The folder of the program file, with its last backslash.
    static std::wstring ProgramFolder();

private:
    std::string Lookup(const char* table, int id);
    // Throws when SQLite's quick check finds the file damaged; runs until it has once passed.
    void CheckOnce(CppSQLite3DB& db);

    std::string password_;
    std::wstring path_;
    bool checked_ = false;  // the file passed the quick check
};
