// What the extension decides on its own, kept apart from GNOME Shell so that
// plain gjs tests it: the four barrier lines around a rectangle, and whose
// clip holds until when. No imports here: GNOME 43/44 load this file as a
// script and GNOME 45+ as a module (the build adds the module's exports).
'use strict';

// The largest coordinate taken from a caller: far past any real desktop,
// and small enough that no sum below leaves the integers.
var MAX_COORDINATE = 1 << 20;

function isCoordinate(n) {
    return Number.isInteger(n) && Math.abs(n) <= MAX_COORDINATE;
}

// A rectangle {x, y, width, height} from a caller's numbers; null when it is
// not one a clip can hold the pointer in.
function clipRect(x, y, width, height) {
    if (![x, y, width, height].every(isCoordinate)) return null;
    if (width < 1 || height < 1) return null;
    return {x, y, width, height};
}

// The barriers that keep the pointer inside `rect`. mutter stops a motion
// when any of its directions is missing from a barrier's allowed set, so
// each edge allows every direction but its outward one (an edge allowing
// only its inward direction makes diagonal moves stick). mutter clamps onto
// the line itself, so the right and bottom edges lie on the last pixel
// inside. `dir` holds Meta.BarrierDirection's flags.
function barrierLines(rect, dir) {
    const left = rect.x, top = rect.y;
    const right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
    const vertical = dir.POSITIVE_Y | dir.NEGATIVE_Y;
    const horizontal = dir.POSITIVE_X | dir.NEGATIVE_X;
    return [
        {edge: 'left', x1: left, y1: top, x2: left, y2: bottom, directions: dir.POSITIVE_X | vertical},
        {edge: 'right', x1: right, y1: top, x2: right, y2: bottom, directions: dir.NEGATIVE_X | vertical},
        {edge: 'top', x1: left, y1: top, x2: right, y2: top, directions: dir.POSITIVE_Y | horizontal},
        {edge: 'bottom', x1: left, y1: bottom, x2: right, y2: bottom, directions: dir.NEGATIVE_Y | horizontal},
    ];
}

// The point of `rect` nearest to (x, y): where the pointer goes when a clip
// starts with it outside, since barriers would keep it out.
function pointInside(rect, x, y) {
    return [
        Math.min(Math.max(x, rect.x), rect.x + rect.width - 1),
        Math.min(Math.max(y, rect.y), rect.y + rect.height - 1),
    ];
}

// Whose clip holds: one caller's, on one window, only while that window has
// the focus. Each method says whether the barriers in place must go.
var ClipKeeper = class {
    constructor() {
        this.owner = null;  // the caller's unique bus name
        this.windowId = 0;
        this.rect = null;
    }

    get held() {
        return this.owner !== null;
    }

    // A caller asks for a clip on `windowId` while `focusId` has the focus:
    // refused unless that window is the one in front, and while another
    // caller's clip holds.
    mayClip(sender, windowId, focusId) {
        if (!sender || windowId === 0 || windowId !== focusId) return false;
        return this.owner === null || this.owner === sender;
    }

    took(sender, windowId, rect) {
        this.owner = sender;
        this.windowId = windowId;
        this.rect = rect;
    }

    // Only the caller that set the clip may take it away.
    mayUnclip(sender) {
        return this.owner !== null && this.owner === sender;
    }

    // Whether the clip must go when the focus moves to `focusId` (0: none).
    dropsOnFocus(focusId) {
        return this.held && focusId !== this.windowId;
    }

    // ... when the window ends or is minimized.
    dropsOnWindow(windowId) {
        return this.held && windowId === this.windowId;
    }

    // ... when a caller leaves the bus.
    dropsOnVanished(name) {
        return this.held && name === this.owner;
    }

    dropped() {
        this.owner = null;
        this.windowId = 0;
        this.rect = null;
    }
};

// module exports: MAX_COORDINATE clipRect barrierLines pointInside ClipKeeper
