// The fixture module's classes and its class factory: a windowed and a windowless control of its
// own class ids, and the browser-, Flash- and media-player-like controls served for the class
// ids of the controls they stand in for.
#include "FakeBrowser.h"
#include "FakeFlash.h"
#include "FakePlayer.h"
#include "FixtureControl.h"

#include <new>

namespace {

// {5A1E0001-7A11-4C0D-9E11-00A0C0DE0001}, {5A1E0001-7A11-4C0D-9E11-00A0C0DE0002}
const CLSID kWindowedClsid = {0x5a1e0001, 0x7a11, 0x4c0d, {0x9e, 0x11, 0x00, 0xa0, 0xc0, 0xde, 0x00, 0x01}};
const CLSID kWindowlessClsid = {0x5a1e0001, 0x7a11, 0x4c0d, {0x9e, 0x11, 0x00, 0xa0, 0xc0, 0xde, 0x00, 0x02}};
const CLSID kBrowserClsid = {0x8856f961, 0x340a, 0x11d0, {0xa9, 0x6b, 0x00, 0xc0, 0x4f, 0xd7, 0x05, 0xa2}};
const CLSID kFlashClsid = {0xd27cdb6e, 0xae6d, 0x11cf, {0x96, 0xb8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
const CLSID kPlayerClsid = {0x6bf52a52, 0x394a, 0x11d3, {0xb1, 0x53, 0x00, 0xc0, 0x4f, 0x79, 0xfa, 0xa6}};

// The nothrow new yields nullptr when allocation fails, which CreateInstance turns into
// E_OUTOFMEMORY.
FixtureControl* MakeWindowed() { return new (std::nothrow) FixtureControl(L"Windowed", RGB(0, 0, 200), false, 0); }
FixtureControl* MakeWindowless() {
    return new (std::nothrow) FixtureControl(L"Windowless", RGB(200, 0, 0), true, OLEMISC_SETCLIENTSITEFIRST);
}
FixtureControl* MakeBrowser() { return new (std::nothrow) FakeBrowser(); }
FixtureControl* MakeFlash() { return new (std::nothrow) FakeFlash(); }
FixtureControl* MakePlayer() { return new (std::nothrow) FakePlayer(); }

// One factory object per class, living as long as the module.
class Factory : public IClassFactory {
public:
    explicit Factory(FixtureControl* (*make)()) : make_(make) {}

    STDMETHOD(QueryInterface)(REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory) ? this : nullptr;
        return *object != nullptr ? S_OK : E_NOINTERFACE;
    }
    // The counts are fixed and nothing is deleted: every Factory is an element of kClasses, which
    // lasts as long as the module.
    STDMETHOD_(ULONG, AddRef)() override { return 2; }
    STDMETHOD_(ULONG, Release)() override { return 1; }

    STDMETHOD(CreateInstance)(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr) {
            return E_POINTER;
        }
        *object = nullptr;
        // *object was already set to nullptr, so the caller sees null on this and every later
        // failure.
        if (outer != nullptr) {
            return CLASS_E_NOAGGREGATION;
        }
        FixtureControl* control = make_();
        if (control == nullptr) {
            return E_OUTOFMEMORY;
        }
        // QueryInterface adds the reference the caller gets, and the Release that follows balances
        // the one held since creation. On an unsupported iid, no reference but that one was taken.
        HRESULT result = control->QueryInterface(iid, object);
        control->Release();
        return result;
    }
    // A no-op is enough because DllCanUnloadNow always answers S_FALSE.
    STDMETHOD(LockServer)(BOOL) override { return S_OK; }

private:
    FixtureControl* (*make_)();
};

struct FixtureClass {
    const CLSID* clsid;
    Factory factory;
};

// DllGetClassObject scans this table in order and stops at the first matching class id.
FixtureClass kClasses[] = {
    {&kWindowedClsid, Factory(MakeWindowed)}, {&kWindowlessClsid, Factory(MakeWindowless)},
    {&kBrowserClsid, Factory(MakeBrowser)},   {&kFlashClsid, Factory(MakeFlash)},
    {&kPlayerClsid, Factory(MakePlayer)},
};

}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    for (FixtureClass& fixtureClass : kClasses) {
        if (IsEqualCLSID(clsid, *fixtureClass.clsid)) {
            // The answer goes through the factory's own QueryInterface. A known class asked for
            // anything but IUnknown or IClassFactory gets E_NOINTERFACE, while an unknown class id
            // falls through to CLASS_E_CLASSNOTAVAILABLE.
            return fixtureClass.factory.QueryInterface(iid, object);
        }
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The module stays loaded: the tests read its log.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return S_FALSE;
}
