// The entry point GNOME Shell 43 and 44 load (a script with imports.*).
// mutter 43/44 build a barrier on the display.
'use strict';

const {Clutter, Gio, GLib, Meta} = imports.gi;
const Main = imports.ui.main;
const Me = imports.misc.extensionUtils.getCurrentExtension();
const Lock = Me.imports.lock;
const Service = Me.imports.service;

let undo = null;

function init() {}

function enable() {
    undo = Service.exportService(Gio, GLib, bus => new Service.ShellService({
        ...bus,
        lock: Lock,
        display: global.display,
        windows: () => global.get_window_actors().map(a => a.meta_window),
        directions: Meta.BarrierDirection,
        windowTypes: Meta.WindowType,
        makeBarrier: line => new Meta.Barrier({display: global.display, ...line}),
        pointer: () => global.get_pointer().slice(0, 2),
        warpPointer: (x, y) => Clutter.get_default_backend().get_default_seat().warp_pointer(x, y),
        layoutManager: Main.layoutManager,
    }));
}

function disable() {
    if (undo) undo();
    undo = null;
}
