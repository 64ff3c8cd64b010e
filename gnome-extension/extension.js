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
        ...Service.shellParts(Lock, Meta, Main, global),
        makeBarrier: line => new Meta.Barrier({display: global.display, ...line}),
        warpPointer: (x, y) => Clutter.get_default_backend().get_default_seat().warp_pointer(x, y),
    }));
}

function disable() {
    if (undo) undo();
    undo = null;
}
