// The extension's work inside GNOME Shell, with all it touches handed in
// (`shell` below) so that the same file runs in GNOME 43/44, in 45+ and
// under plain gjs with fakes. It answers what the program asks about windows,
// holds the barriers of one clip and drops them by itself the moment the
// clip's window loses the focus, ends or is minimized, or the caller that
// set it leaves the bus. No imports here: see lock.js.
'use strict';

var BUS_NAME = 'io.github.quorvelle.Shell';
var OBJECT_PATH = '/io/github/quorvelle/Shell';
var INTERFACE_XML = `<node>
  <interface name="io.github.quorvelle.Shell1">
    <property name="ApiVersion" type="u" access="read"/>
    <method name="GetFocus"><arg type="t" direction="out" name="window"/></method>
    <method name="GetWindow">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="out" name="exists"/>
      <arg type="s" direction="out" name="title"/>
      <arg type="s" direction="out" name="program"/>
      <arg type="u" direction="out" name="pid"/>
      <arg type="s" direction="out" name="kind"/>
      <arg type="(iiii)" direction="out" name="frame"/>
      <arg type="(iiii)" direction="out" name="client"/>
      <arg type="(iiii)" direction="out" name="monitor"/>
      <arg type="b" direction="out" name="minimized"/>
    </method>
    <method name="GetDesktop"><arg type="(iiii)" direction="out" name="rect"/></method>
    <method name="GetClip">
      <arg type="b" direction="out" name="held"/>
      <arg type="t" direction="out" name="window"/>
      <arg type="(iiii)" direction="out" name="rect"/>
    </method>
    <method name="Clip">
      <arg type="t" direction="in" name="window"/>
      <arg type="i" direction="in" name="x"/>
      <arg type="i" direction="in" name="y"/>
      <arg type="i" direction="in" name="width"/>
      <arg type="i" direction="in" name="height"/>
      <arg type="b" direction="out" name="held"/>
    </method>
    <method name="Unclip"><arg type="b" direction="out" name="released"/></method>
    <method name="Watch">
      <arg type="t" direction="in" name="window"/>
      <arg type="b" direction="out" name="watching"/>
    </method>
    <method name="Unwatch"/>
    <signal name="FocusChanged"><arg type="t" name="window"/></signal>
    <signal name="WindowChanged"><arg type="t" name="window"/></signal>
    <signal name="WindowGone"><arg type="t" name="window"/></signal>
    <signal name="ClipDropped"><arg type="t" name="window"/></signal>
    <signal name="DesktopChanged"/>
  </interface>
</node>`;
var API_VERSION = 1;

function rectTuple(r) {
    return [r.x, r.y, r.width, r.height];
}

// `shell`: {lock (lock.js), display (global.display), windows() (the managed
// Meta.Windows), directions (Meta.BarrierDirection), windowTypes
// (Meta.WindowType), makeBarrier({x1, y1, x2, y2, directions}) (a
// Meta.Barrier), pointer() ([x, y]), warpPointer(x, y), layoutManager,
// emit(signal, signature, values), watchName(name, onVanished) (a handle),
// unwatchName(handle)}.
var ShellService = class {
    constructor(shell) {
        this._shell = shell;
        this._keeper = new shell.lock.ClipKeeper();
        this._barriers = [];
        this._clipWindow = null;
        this._clipSignals = [];
        this._watchers = new Map();  // caller -> {window, signals}
        this._names = new Map();  // unique name -> watch handle
        this._displaySignals = [
            shell.display.connect('notify::focus-window', () => this._focusChanged()),
        ];
        this._layoutSignal = shell.layoutManager.connect('monitors-changed', () =>
            this._shell.emit('DesktopChanged', '()', []));
    }

    destroy() {
        this._dropClip(false);
        for (const sender of [...this._watchers.keys()]) this._unwatch(sender);
        for (const id of this._displaySignals) this._shell.display.disconnect(id);
        this._displaySignals = [];
        this._shell.layoutManager.disconnect(this._layoutSignal);
        for (const handle of this._names.values()) this._shell.unwatchName(handle);
        this._names.clear();
    }

    focus() {
        const w = this._shell.display.focus_window;
        return w ? w.get_id() : 0;
    }

    window(id) {
        const w = this._find(id);
        const none = [0, 0, 0, 0];
        if (!w) return [false, '', '', 0, '', none, none, none, false];
        const frame = w.get_frame_rect();
        const client = w.frame_rect_to_client_rect(frame);
        // A window on no monitor (being moved off every one) gets the desktop.
        const index = w.get_monitor();
        const monitor = index >= 0 ? this._shell.display.get_monitor_geometry(index)
            : {x: 0, y: 0, width: this.desktop()[2], height: this.desktop()[3]};
        const program = w.get_wm_class_instance() || w.get_wm_class() || w.get_gtk_application_id() || '';
        return [true, w.get_title() || '', program, Math.max(w.get_pid(), 0), this._kind(w),
            rectTuple(frame), rectTuple(client), rectTuple(monitor), Boolean(w.minimized)];
    }

    desktop() {
        const [width, height] = this._shell.display.get_size();
        return [0, 0, width, height];
    }

    clipState() {
        const k = this._keeper;
        return [k.held, k.windowId, k.rect ? rectTuple(k.rect) : [0, 0, 0, 0]];
    }

    clip(sender, id, x, y, width, height) {
        const rect = this._shell.lock.clipRect(x, y, width, height);
        const w = this._find(id);
        if (!rect || !w || w.minimized || !this._keeper.mayClip(sender, id, this.focus())) return false;
        this._removeBarriers();
        this._keepName(sender);
        for (const line of this._shell.lock.barrierLines(rect, this._shell.directions)) {
            this._barriers.push(this._shell.makeBarrier(
                {x1: line.x1, y1: line.y1, x2: line.x2, y2: line.y2, directions: line.directions}));
        }
        // Barriers keep out a pointer that starts outside them.
        const [px, py] = this._shell.pointer();
        const [ix, iy] = this._shell.lock.pointInside(rect, px, py);
        if (ix !== px || iy !== py) this._shell.warpPointer(ix, iy);
        if (this._clipWindow !== w) {
            this._disconnectClipWindow();
            this._clipWindow = w;
            this._clipSignals = [
                w.connect('unmanaged', () => this._clipWindowChanged(id)),
                w.connect('notify::minimized', () => {
                    if (w.minimized) this._clipWindowChanged(id);
                }),
            ];
        }
        this._keeper.took(sender, id, rect);
        return true;
    }

    unclip(sender) {
        if (!this._keeper.mayUnclip(sender)) return false;
        this._dropClip(false);
        return true;
    }

    // What the caller's lock follows: the window's moves, resizes, its
    // minimizing and return, and its end. One window per caller; a caller
    // touches only its own watch.
    watch(sender, id) {
        const w = this._find(id);
        this._unwatch(sender);
        if (!sender || !w) return false;
        this._keepName(sender);
        const changed = () => this._shell.emit('WindowChanged', '(t)', [id]);
        this._watchers.set(sender, {
            window: w,
            signals: [
                w.connect('position-changed', changed),
                w.connect('size-changed', changed),
                w.connect('notify::minimized', changed),
                w.connect('unmanaged', () => {
                    this._unwatch(sender);
                    this._shell.emit('WindowGone', '(t)', [id]);
                }),
            ],
        });
        return true;
    }

    unwatch(sender) {
        this._unwatch(sender);
    }

    // A caller left the bus (it exited, crashed or was killed): nothing of
    // its stays.
    nameVanished(name) {
        if (this._keeper.dropsOnVanished(name)) this._dropClip(true);
        this._unwatch(name);
        const handle = this._names.get(name);
        if (handle !== undefined) {
            this._names.delete(name);
            this._shell.unwatchName(handle);
        }
    }

    _focusChanged() {
        const id = this.focus();
        // The barriers go before anyone is told: the clip holds only while
        // its window is in front.
        if (this._keeper.dropsOnFocus(id)) this._dropClip(true);
        this._shell.emit('FocusChanged', '(t)', [id]);
    }

    _clipWindowChanged(id) {
        if (this._keeper.dropsOnWindow(id)) this._dropClip(true);
    }

    _keepName(sender) {
        if (this._names.has(sender)) return;
        this._names.set(sender, this._shell.watchName(sender, () => this.nameVanished(sender)));
    }

    _dropClip(tell) {
        const id = this._keeper.windowId;
        const held = this._keeper.held;
        this._removeBarriers();
        this._disconnectClipWindow();
        this._keeper.dropped();
        if (held && tell) this._shell.emit('ClipDropped', '(t)', [id]);
    }

    _removeBarriers() {
        for (const b of this._barriers) b.destroy();
        this._barriers = [];
    }

    _disconnectClipWindow() {
        if (this._clipWindow) {
            for (const s of this._clipSignals) this._clipWindow.disconnect(s);
        }
        this._clipWindow = null;
        this._clipSignals = [];
    }

    _unwatch(sender) {
        const watcher = this._watchers.get(sender);
        if (!watcher) return;
        for (const s of watcher.signals) watcher.window.disconnect(s);
        this._watchers.delete(sender);
    }

    _find(id) {
        if (!id) return null;
        return this._shell.windows().find(w => w.get_id() === id) || null;
    }

    _kind(w) {
        const t = this._shell.windowTypes;
        switch (w.get_window_type()) {
        case t.NORMAL: return 'normal';
        case t.DIALOG:
        case t.MODAL_DIALOG: return 'dialog';
        case t.DESKTOP: return 'desktop';
        case t.DOCK: return 'dock';
        default: return 'other';
        }
    }
};

// What both entry points hand the service from GNOME Shell, but for the
// parts that differ by version (the barrier's constructor, the seat).
function shellParts(lock, Meta, Main, shellGlobal) {
    return {
        lock,
        display: shellGlobal.display,
        windows: () => shellGlobal.get_window_actors().map(a => a.meta_window),
        directions: Meta.BarrierDirection,
        windowTypes: Meta.WindowType,
        pointer: () => shellGlobal.get_pointer().slice(0, 2),
        layoutManager: Main.layoutManager,
    };
}

// Puts `service` on the session bus under BUS_NAME; returns what undoes it.
// The callers' unique names are watched so that a caller's end drops its
// clip within the bus's own notice.
function exportService(Gio, GLib, makeService) {
    let exported = null;
    let onBus = false;
    let service = null;
    const shellSide = {
        emit(signal, signature, values) {
            if (onBus) exported.emit_signal(signal, new GLib.Variant(signature, values));
        },
        watchName(name, onVanished) {
            return Gio.bus_watch_name_on_connection(exported.get_connection(), name,
                Gio.BusNameWatcherFlags.NONE, null, () => onVanished());
        },
        unwatchName(handle) {
            Gio.bus_unwatch_name(handle);
        },
    };
    service = makeService(shellSide);
    const reply = (invocation, signature, values) =>
        invocation.return_value(new GLib.Variant(signature, values));
    const api = {
        get ApiVersion() {
            return API_VERSION;
        },
        GetFocus() {
            return service.focus();
        },
        GetWindowAsync([id], invocation) {
            reply(invocation, '(bssus(iiii)(iiii)(iiii)b)', service.window(id));
        },
        GetDesktopAsync(_params, invocation) {
            reply(invocation, '((iiii))', [service.desktop()]);
        },
        GetClipAsync(_params, invocation) {
            reply(invocation, '(bt(iiii))', service.clipState());
        },
        ClipAsync([id, x, y, width, height], invocation) {
            reply(invocation, '(b)', [service.clip(invocation.get_sender(), id, x, y, width, height)]);
        },
        UnclipAsync(_params, invocation) {
            reply(invocation, '(b)', [service.unclip(invocation.get_sender())]);
        },
        WatchAsync([id], invocation) {
            reply(invocation, '(b)', [service.watch(invocation.get_sender(), id)]);
        },
        UnwatchAsync(_params, invocation) {
            service.unwatch(invocation.get_sender());
            reply(invocation, '()', []);
        },
    };
    exported = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, api);
    const owner = Gio.bus_own_name(Gio.BusType.SESSION, BUS_NAME, Gio.BusNameOwnerFlags.NONE,
        connection => {
            exported.export(connection, OBJECT_PATH);
            onBus = true;
        }, null, null);
    return () => {
        Gio.bus_unown_name(owner);
        service.destroy();
        if (onBus) exported.unexport();
        onBus = false;
    };
}

// module exports: BUS_NAME OBJECT_PATH INTERFACE_XML API_VERSION ShellService shellParts exportService
