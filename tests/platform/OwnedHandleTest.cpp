// Who owns a GDI handle held by a wrapper: attaching over a held handle or a null one is refused,
// a handle that cannot be attached right after its creation is deleted, and a DC and a brush
// give their handles up or delete them as asked.
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

int g_one = 1;
int g_two = 2;

struct Destroyed {
    std::vector<int*> handles;
    BOOL operator()(int* handle) {
        handles.push_back(handle);
        return TRUE;
    }
};

}  // namespace

TEST(OwnedHandle, AttachAndAttachCreatedOverHeldAndNullHandles) {
    struct Case {
        int* held;
        int* handle;
        BOOL attached;
        int* heldAfter;
        bool createdIsDeleted;   // AttachCreated deletes what it refused
    } cases[] = {
        {nullptr, &g_one, TRUE, &g_one, false},
        {&g_two, &g_one, FALSE, &g_two, true},
        {nullptr, nullptr, FALSE, nullptr, false},
        {&g_two, nullptr, FALSE, &g_two, false},
    };
    for (const Case& c : cases) {
        int* held = c.held;
        EXPECT_EQ(OwnedHandle::Attach(held, c.handle), c.attached);
        EXPECT_EQ(held, c.heldAfter);

        held = c.held;
        Destroyed destroyed;
        EXPECT_EQ(OwnedHandle::AttachCreated(held, c.handle, std::ref(destroyed)), c.attached);
        EXPECT_EQ(held, c.heldAfter);
        EXPECT_EQ(destroyed.handles, c.createdIsDeleted ? std::vector<int*>{c.handle} : std::vector<int*>{});
    }
}

TEST(OwnedHandle, DetachGivesUpAndDeleteDestroysOnlyAHeldHandle) {
    int* held = &g_one;
    EXPECT_EQ(OwnedHandle::Detach(held), &g_one);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(OwnedHandle::Detach(held), nullptr);

    Destroyed destroyed;
    EXPECT_FALSE(OwnedHandle::Delete(held, std::ref(destroyed)));
    EXPECT_TRUE(destroyed.handles.empty());
    held = &g_two;
    EXPECT_TRUE(OwnedHandle::Delete(held, std::ref(destroyed)));
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(destroyed.handles, std::vector<int*>{&g_two});
}

TEST(OwnedHandle, DcAndBrushKeepOrGiveUpTheirHandles) {
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    HDC made = dc.GetSafeHdc();
    HDC other = ::CreateCompatibleDC(nullptr);
    EXPECT_FALSE(dc.Attach(other));   // refused while one is held
    ::DeleteDC(other);
    EXPECT_EQ(dc.GetSafeHdc(), made);
    HDC given = dc.Detach();
    EXPECT_EQ(given, made);
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
    EXPECT_NE(::GetDeviceCaps(given, BITSPIXEL), 0);   // still alive: detached, not deleted
    EXPECT_TRUE(dc.Attach(given));
    EXPECT_TRUE(dc.DeleteDC());
    EXPECT_FALSE(dc.DeleteDC());

    CBrush brush(RGB(1, 2, 3));
    HGDIOBJ handle = brush.GetSafeHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_FALSE(brush.CreateSolidBrush(RGB(4, 5, 6)));   // refused while one is held
    EXPECT_EQ(brush.GetSafeHandle(), handle);
    EXPECT_EQ(brush.Detach(), handle);
    EXPECT_TRUE(::DeleteObject(handle));
    EXPECT_FALSE(brush.DeleteObject());
}
