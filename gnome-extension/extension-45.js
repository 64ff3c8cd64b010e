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
            lock: Lock,
            display: global.display,
            windows: () => global.get_window_actors().map(a => a.meta_window),
            directions: Meta.BarrierDirection,
            windowTypes: Meta.WindowType,
            makeBarrier: line => new Meta.Barrier({backend: global.backend, ...line}),
            pointer: () => global.get_pointer().slice(0, 2),
            warpPointer: (x, y) => (global.stage.context?.get_backend() ?? Clutter.get_default_backend())
                .get_default_seat().warp_pointer(x, y),
            layoutManager: Main.layoutManager,
        }));
    }

    disable() {
        this._undo?.();
        this._undo = null;
    }
}
