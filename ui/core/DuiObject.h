// Root of everything a skin describes (dialogs, popups, controls): an id, a name, a rectangle,
// an attached handler, and configuration from its XML element through SetAttribute.
#pragma once

#include "Platform.h"

#include "DuiXml.h"

class CDuiHandler;

class CDuiObject {
public:
    CDuiObject();
    virtual ~CDuiObject() = default;

    virtual BOOL IsClass(LPCWSTR classTag);
    virtual LPCWSTR GetClassTag();
    virtual LPCWSTR GetBaseClassTag();
    virtual LRESULT OnMessage(UINT id, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnUpdate(CRect rect, BOOL update, CDuiObject* control);
    virtual HRESULT SetAttribute(const CString& name, const CString& value, BOOL loading);
    virtual BOOL Load(DuiXmlNode element, BOOL loadSubControl = TRUE);
    virtual BOOL OnLoaded();
    virtual void SetRect(CRect rect);
    virtual CRect GetRect();

    UINT GetID() const { return UINT(id_); }
    void SetID(int id) { id_ = id; }
    CString GetName() const { return name_; }
    void SetName(const CString& name) { name_ = name; }
    BOOL IsThisObject(UINT id, const CString& name) const;
    BOOL SetDuiHandler(CDuiHandler* handler);
    CDuiHandler* GetDuiHandler() const { return handler_; }

protected:
    int id_;
    CString name_;
    CRect rect_;
    CDuiHandler* handler_ = nullptr;   // not owned
};
