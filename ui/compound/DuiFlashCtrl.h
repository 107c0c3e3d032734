// A Flash movie in a dialog ("flash"): the Flash player's control, made only when the player is
// installed, playing the movie "url" names. The player is driven by name through its automation
// interface, with its local-file sandbox kept and script access left to the same domain.
#pragma once

#include "compound/DuiActiveX.h"

#include <new>

class CDuiFlashCtrl : public CDuiActiveX {
public:
    CDuiFlashCtrl(HWND owner, CDuiObject* parent);
    ~CDuiFlashCtrl() override;

    // Null (and a log line) when the Flash player is not installed: no element is made.
    static void* operator new(size_t size) noexcept;
    static void* operator new(size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* object) noexcept;
    static void operator delete(void* object, const std::nothrow_t&) noexcept;

    // Whether the player's registry entry exists and names a file that exists; asked once.
    static BOOL IsFlashInstalled();

    // CDuiObject:
    BOOL IsClass(LPCWSTR tag) override;
    LPCWSTR GetClassTag() override { return L"flash"; }
    LPCWSTR GetBaseClassTag() override { return L"activex"; }
    HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading) override;

protected:
    // CDuiActiveX:
    void OnBeforeCreate() override;
    void OnCreated(IUnknown* control) override;
    BOOL LoadUrl(const CString& url) override;

    static const AttributeTable& Attributes();

private:
    static BOOL ReadFlashInstalled();
    static void* Allocate(size_t size) noexcept;
    // Sets a text property or calls a method of the player by name; a failure is logged.
    HRESULT PutText(LPCWSTR property, const CString& value);
    HRESULT CallMethod(LPCWSTR method);
    HRESULT InvokeByName(LPCWSTR name, WORD flags, DISPPARAMS& params);

    IDispatch* flash_ = nullptr;   // one reference: the player's automation interface
    BYTE transparent_ = 0;         // "transparent": window mode "transparent"
};
