// Root of everything a skin describes (dialogs, popups, controls): an id, a name, a rectangle,
// an attached handler, and configuration from its XML element through SetAttribute.
#pragma once

#include "platform/Platform.h"

#include "core/DuiXml.h"

#include <atomic>
#include <memory>

class AttributeTable;
class CDuiHandler;

// Whether two element or class names are equal as lstrcmpW tells it. A name of printable ASCII
// only (every toolkit name) is compared by its characters, which gives the same answer at a
// fraction of the cost of the locale comparison; any other name goes through lstrcmpW.
BOOL SameTagName(LPCWSTR name, LPCWSTR other);
// Whether a name is of printable ASCII only (no space), so that SameTagName compares it with
// another such name by its characters.
BOOL IsPlainTagName(LPCWSTR name);

// A process-wide id counter that any thread may draw from: each call takes the current value and
// advances it; when the advanced value would pass last, it starts again at restart, with a log line.
class DuiIdCounter {
public:
    constexpr DuiIdCounter(LPCWSTR name, long first, long last, long restart)
        : name_(name), next_(first), last_(last), restart_(restart) {}
    DuiIdCounter(const DuiIdCounter&) = delete;
    DuiIdCounter& operator=(const DuiIdCounter&) = delete;

    int Next();

private:
    LPCWSTR name_;
    std::atomic<long> next_;
    long last_;
    long restart_;
};

class CDuiObject {
public:
    CDuiObject();
    virtual ~CDuiObject();

    virtual BOOL IsClass(LPCWSTR classTag);
    virtual LPCWSTR GetClassTag();
    virtual LPCWSTR GetBaseClassTag();
    virtual LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnUpdate(CRect rect, BOOL update, CDuiObject* control);
    // Every class answers through its attribute table (AttributeTable.h): "id" and "name" here.
    virtual HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading);
    // Every attribute of the element in document order, "pos" last (the last "pos" counts, an
    // empty one is never applied), then OnLoaded. Child elements are left to the class.
    virtual BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE);
    virtual BOOL OnLoaded();
    virtual void SetRect(CRect rect);
    virtual CRect GetRect();

    static const AttributeTable& Attributes();

    // Ids of objects come from one counter starting at 1000; controls made from XML take theirs
    // from a second one that runs 1000 to 20000 and then 10000 to 20000 again.
    static int NextControlId();

    UINT GetID() const { return UINT(id_); }
    void SetID(int id) { id_ = id; }
    CString GetName() const { return name_; }
    void SetName(const CString& name) { name_ = name; }
    // Matches by either: FALSE when id is 0 or the name is empty.
    BOOL IsThisObject(UINT id, const CString& name) const;
    BOOL SetDuiHandler(CDuiHandler* handler);
    CDuiHandler* GetDuiHandler() const { return handler_; }

    // What a weak reference (DuiObjectRef) watches: false once the object is deleted. Made on the
    // object's thread when first asked for; any thread may read it.
    std::shared_ptr<const std::atomic<bool>> GetLifeFlag() const;
    // Removed (and waiting for the dispatch on its thread to return, DispatchScope) or being
    // deleted: it acts for nobody any more.
    BOOL IsGoing() const { return going_; }

protected:
    int id_;
    CString name_;
    CRect rect_;
    CDuiHandler* handler_ = nullptr;   // not owned

    // For the destructors of window objects: what they destroy first (their window) must not
    // make their controls report any more.
    void MarkGoing() { going_ = TRUE; }

private:
    friend class DispatchScope;

    mutable std::shared_ptr<std::atomic<bool>> life_;   // made when a weak reference asks
    BOOL deleteDeferred_ = FALSE;   // waiting for the thread's dispatch to return (DispatchScope)
    BOOL going_ = FALSE;            // removed or being deleted
};
