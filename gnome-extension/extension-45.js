// The entry point GNOME Shell 45 and later load (an ES module); installed as
// extension.js in that form. mutter 45+ build a barrier on the backend.
import Clutter from 'gi://Clutter';
import Gio from 'gi://Gio';
import GLib from 'gi://GLib';
import Meta from 'gi://Meta';
import * as Main from 'resource:///org/gnome/shell/ui/main.js';
import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';

import * as Lock from './lock.js';
import * as Service from './service.js';

export default class QuorvelleExtension extends Extension {
    enable() {
        this._undo = Service.exportService(Gio, GLib, bus => new Service.ShellService({
            ...bus,
            ...Service.shellParts(Lock, Meta, Main, global),
            makeBarrier: line => new Meta.Barrier({backend: global.backend, ...line}),
            warpPointer: (x, y) => (global.stage.context?.get_backend() ?? Clutter.get_default_backend())
                .get_default_seat().warp_pointer(x, y),
        }));
    }

    disable() {
        this._undo?.();
        this._undo = null;
    }
}
