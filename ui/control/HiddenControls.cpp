// The controls of a list hidden by later ones.
#include "control/HiddenControls.h"

#include "control/ControlBase.h"

#include <algorithm>
#include <unordered_set>

namespace {

// A rectangle as a key of its own place.
struct Place {
    // The rectangle's edges are copied so that an exact place can be a key of an unordered set.
    LONG left, top, right, bottom;
    bool operator==(const Place& other) const {
        return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
    }
};

struct PlaceHash {
    size_t operator()(const Place& place) const {
        size_t hash = std::hash<LONG>()(place.left);
        for (LONG value : {place.top, place.right, place.bottom}) {
            // Each further edge is folded in by multiplying the hash so far by 1000003 and xoring
            // the edge's hash.
            hash = hash * 1000003u ^ std::hash<LONG>()(value);
        }
        return hash;
    }
};

bool Contains(const CRect& outer, const CRect& inner) {
    // The edges are compared inclusively, so a rectangle contains an equal one.
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

}  // namespace

HiddenControls::HiddenControls(const std::vector<CControlBase*>& controls, const CRect& update)
    : controls_(controls), update_(update) {}

BOOL HiddenControls::IsHidden(size_t index) {
    if (!found_) {
        Find();
    }
    // An index past the list answers FALSE.
    return index < hidden_.size() && hidden_[index];
}

void HiddenControls::Find() {
    found_ = true;
    hidden_.assign(controls_.size(), false);
    std::unordered_set<Place, PlaceHash> places;  // of the covering controls seen so far
    std::vector<CRect> covers;                   // up to kMaxCovers of them, none inside another
    // The walk runs from the last control down. Later controls lie above earlier ones, so only
    // those already visited can hide the current one.
    for (size_t i = controls_.size(); i-- > 0;) {
        CControlBase* control = controls_[i];
        const CRect rect = control->GetRect();
        CRect part;
        // A control outside the painted area is neither marked hidden nor used as a cover.
        if (!part.IntersectRect(&rect, &update_)) {
            continue;
        }
        const Place place = {rect.left, rect.top, rect.right, rect.bottom};
        // Only the painted part of the control has to lie inside a cover, not its whole rectangle.
        // An exact match of place is checked apart from the covers, so it works past kMaxCovers.
        hidden_[i] = places.count(place) > 0 ||
                     std::any_of(covers.begin(), covers.end(), [&](const CRect& cover) { return Contains(cover, part); });
        // Hidden, non-covering or invisible controls never hide anything below them.
        if (hidden_[i] || !control->CoversItsRect() || !control->IsControlVisible()) {
            continue;
        }
        places.insert(place);
        // A rectangle inside an existing cover is not added, since it could hide nothing more.
        // Once kMaxCovers rectangles are kept, later covers count only through their exact places.
        if (covers.size() < kMaxCovers &&
            std::none_of(covers.begin(), covers.end(), [&](const CRect& cover) { return Contains(cover, rect); })) {
            covers.push_back(rect);
        }
    }
}
