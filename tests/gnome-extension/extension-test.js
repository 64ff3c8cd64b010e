// The GNOME Shell extension's own rules, under plain gjs with fakes of the
// shell: the barrier lines, and when a clip holds and when it goes.
//   gjs -I <folder of lock.js and service.js> extension-test.js
'use strict';

const Lock = imports.lock;
const Service = imports.service;

let failures = 0;
let passed = 0;

function check(what, actual, expected) {
    const a = JSON.stringify(actual), e = JSON.stringify(expected);
    if (a === e) {
        passed++;
    } else {
        failures++;
        printerr(`FAIL ${what}: got ${a}, expected ${e}`);
    }
}

// Meta.BarrierDirection's values.
const DIR = {POSITIVE_X: 1, POSITIVE_Y: 2, NEGATIVE_X: 4, NEGATIVE_Y: 8};
const TYPES = {NORMAL: 0, DESKTOP: 1, DOCK: 2, DIALOG: 3, MODAL_DIALOG: 4, MENU: 6};

// --- geometry -------------------------------------------------------------

check('lines of a 200x100 rectangle at 10,20', Lock.barrierLines({x: 10, y: 20, width: 200, height: 100}, DIR), [
    // each edge allows all but its outward direction; right and bottom lie
    // on the last pixel inside
    {edge: 'left', x1: 10, y1: 20, x2: 10, y2: 119, directions: 1 | 2 | 8},
    {edge: 'right', x1: 209, y1: 20, x2: 209, y2: 119, directions: 4 | 2 | 8},
    {edge: 'top', x1: 10, y1: 20, x2: 209, y2: 20, directions: 2 | 1 | 4},
    {edge: 'bottom', x1: 10, y1: 119, x2: 209, y2: 119, directions: 8 | 1 | 4},
]);
check('a one-pixel rectangle keeps its lines on that pixel',
    Lock.barrierLines({x: 5, y: 6, width: 1, height: 1}, DIR).map(l => [l.x1, l.y1, l.x2, l.y2]),
    [[5, 6, 5, 6], [5, 6, 5, 6], [5, 6, 5, 6], [5, 6, 5, 6]]);

for (const [args, expected] of [
    [[0, 0, 1280, 720], {x: 0, y: 0, width: 1280, height: 720}],
    [[-1920, -10, 100, 50], {x: -1920, y: -10, width: 100, height: 50}],
    [[0, 0, 0, 10], null],
    [[0, 0, 10, -1], null],
    [[0.5, 0, 10, 10], null],
    [[0, 0, (1 << 20) + 1, 10], null],
    [[NaN, 0, 10, 10], null],
    [['1', 0, 10, 10], null],
])
    check(`clipRect(${args})`, Lock.clipRect(...args), expected);

const r = {x: 100, y: 50, width: 200, height: 100};
for (const [point, expected] of [
    [[150, 80], [150, 80]],
    [[0, 0], [100, 50]],
    [[1000, 1000], [299, 149]],
    [[299, 149], [299, 149]],
    [[300, 70], [299, 70]],
])
    check(`pointInside(${point})`, Lock.pointInside(r, ...point), expected);

// --- the keeper's rules ---------------------------------------------------

{
    const k = new Lock.ClipKeeper();
    check('a clip on a window not in front is refused', k.mayClip(':1.5', 7, 8), false);
    check('no window, no clip', k.mayClip(':1.5', 0, 0), false);
    check('no caller, no clip', k.mayClip('', 7, 7), false);
    check('the window in front may be clipped', k.mayClip(':1.5', 7, 7), true);
    k.took(':1.5', 7, r);
    check('another caller cannot take the clip over', k.mayClip(':1.9', 7, 7), false);
    check('nor release it', k.mayUnclip(':1.9'), false);
    check('its own caller may move it', k.mayClip(':1.5', 7, 7), true);
    check('the focus staying keeps it', k.dropsOnFocus(7), false);
    check('another window in front drops it', k.dropsOnFocus(8), true);
    check('no window in front drops it', k.dropsOnFocus(0), true);
    check('another window ending keeps it', k.dropsOnWindow(8), false);
    check('its window ending drops it', k.dropsOnWindow(7), true);
    check('another caller leaving keeps it', k.dropsOnVanished(':1.9'), false);
    check('its caller leaving drops it', k.dropsOnVanished(':1.5'), true);
    k.dropped();
    check('with none held nothing drops', [k.held, k.dropsOnFocus(8), k.dropsOnVanished(':1.5')], [false, false, false]);
}

// --- the service against a fake shell ------------------------------------

class FakeSignals {
    constructor() {
        this._handlers = new Map();
        this._next = 1;
    }

    connect(name, handler) {
        const id = this._next++;
        this._handlers.set(id, [name, handler]);
        return id;
    }

    disconnect(id) {
        if (!this._handlers.delete(id)) throw new Error(`disconnect of unknown handler ${id}`);
    }

    fire(name) {
        for (const [n, h] of [...this._handlers.values()]) if (n === name) h();
    }

    get connected() {
        return this._handlers.size;
    }
}

class FakeWindow extends FakeSignals {
    constructor(id, frame, props = {}) {
        super();
        this.id = id;
        this.frame = frame;
        this.minimized = false;
        this.props = props;
    }

    get_id() { return this.id; }
    get_title() { return this.props.title ?? `window ${this.id}`; }
    get_wm_class_instance() { return this.props.instance ?? null; }
    get_wm_class() { return this.props.wmClass ?? null; }
    get_gtk_application_id() { return this.props.appId ?? null; }
    get_pid() { return this.props.pid ?? -1; }
    get_window_type() { return this.props.type ?? TYPES.NORMAL; }
    get_frame_rect() { return this.frame; }
    get_monitor() { return this.props.monitor ?? 0; }

    frame_rect_to_client_rect(f) {
        return {x: f.x + 2, y: f.y + 30, width: f.width - 4, height: f.height - 32};
    }
}

function fakeShell() {
    const display = new FakeSignals();
    display.focus_window = null;
    display.get_size = () => [1280, 720];
    display.get_monitor_geometry = i => [{x: 0, y: 0, width: 1280, height: 720}, {x: 1280, y: 0, width: 800, height: 600}][i];
    const shell = {
        lock: Lock,
        display,
        layoutManager: new FakeSignals(),
        all: [],
        barriers: [],
        emitted: [],
        watched: new Map(),
        pointerAt: [640, 360],
        warps: [],
        directions: DIR,
        windowTypes: TYPES,
        windows: () => shell.all,
        makeBarrier(line) {
            const b = {line, alive: true, destroy() { this.alive = false; }};
            shell.barriers.push(b);
            return b;
        },
        pointer: () => shell.pointerAt,
        warpPointer(x, y) { shell.warps.push([x, y]); },
        emit(signal, signature, values) { shell.emitted.push([signal, ...values]); },
        watchName(name, onVanished) {
            shell.watched.set(name, onVanished);
            return name;
        },
        unwatchName(handle) { shell.watched.delete(handle); },
        alive: () => shell.barriers.filter(b => b.alive).map(b => b.line),
        focus(w) {
            display.focus_window = w;
            display.fire('notify::focus-window');
        },
    };
    return shell;
}

{
    const shell = fakeShell();
    const s = new Service.ShellService(shell);
    const game = new FakeWindow(7, {x: 100, y: 50, width: 200, height: 100},
        {title: 'Game', instance: 'game.exe', pid: 4242});
    const other = new FakeWindow(8, {x: 400, y: 300, width: 300, height: 200}, {appId: 'org.example.Other'});
    const dock = new FakeWindow(9, {x: 0, y: 0, width: 1280, height: 32}, {type: TYPES.DOCK, wmClass: 'Panel'});
    shell.all = [game, other, dock];

    check('no focus window is 0', s.focus(), 0);
    shell.focus(game);
    check('focus reported', s.focus(), 7);
    check('focus change signalled', shell.emitted.pop(), ['FocusChanged', 7]);
    check('window facts', s.window(7), [true, 'Game', 'game.exe', 4242, 'normal',
        [100, 50, 200, 100], [102, 80, 196, 68], [0, 0, 1280, 720], false]);
    check('program falls back to the app id, pid to 0', s.window(8).slice(2, 5), ['org.example.Other', 0, 'normal']);
    check('a dock says so', s.window(9).slice(2, 5), ['Panel', 0, 'dock']);
    check('an unknown window does not exist', s.window(99)[0], false);
    shell.all.push(new FakeWindow(10, {x: 1300, y: 10, width: 100, height: 100}, {monitor: 1}),
        new FakeWindow(11, {x: 5000, y: 10, width: 100, height: 100}, {monitor: -1}));
    check('the monitor holding the window', s.window(10)[7], [1280, 0, 800, 600]);
    check('on no monitor: the desktop', s.window(11)[7], [0, 0, 1280, 720]);
    shell.all.splice(3, 2);
    check('desktop', s.desktop(), [0, 0, 1280, 720]);

    check('clip on a window behind refused', s.clip(':1.5', 8, 400, 300, 300, 200), false);
    check('clip with no area refused', s.clip(':1.5', 7, 100, 50, 0, 100), false);
    check('nothing built for refusals', shell.barriers.length, 0);
    check('clip on the window in front held', s.clip(':1.5', 7, 100, 50, 200, 100), true);
    check('four barriers', shell.alive().length, 4);
    check('pointer outside moved in', shell.warps, [[299, 149]]);
    check('clip state', s.clipState(), [true, 7, [100, 50, 200, 100]]);
    check('caller watched on the bus', [...shell.watched.keys()], [':1.5']);
    check('another caller cannot move it', s.clip(':1.9', 7, 0, 0, 10, 10), false);
    check('another caller cannot release it', s.unclip(':1.9'), false);
    check('barriers stand', shell.alive().length, 4);

    shell.pointerAt = [150, 80];
    check('moved clip held', s.clip(':1.5', 7, 110, 60, 200, 100), true);
    check('old barriers replaced, not added to', shell.alive().map(l => l.x1), [110, 309, 110, 110]);
    check('pointer inside not moved', shell.warps.length, 1);

    shell.emitted = [];
    shell.focus(other);
    check('another window in front drops every barrier', shell.alive().length, 0);
    check('... and says so before the focus change',
        shell.emitted, [['ClipDropped', 7], ['FocusChanged', 8]]);
    check('clip state after drop', s.clipState(), [false, 0, [0, 0, 0, 0]]);
    check('the game signals nothing of the clip', game.connected, 0);
    check('releasing a dropped clip is refused', s.unclip(':1.5'), false);

    shell.focus(game);
    check('back in front, clipped again', s.clip(':1.5', 7, 100, 50, 200, 100), true);
    check('released by its caller', s.unclip(':1.5'), true);
    check('none left after unclip', shell.alive().length, 0);
    check('no drop signalled for an unclip', shell.emitted.filter(e => e[0] === 'ClipDropped').length, 1);

    s.clip(':1.5', 7, 100, 50, 200, 100);
    shell.emitted = [];
    game.minimized = true;
    game.fire('notify::minimized');
    check('minimized: dropped', [shell.alive().length, shell.emitted], [0, [['ClipDropped', 7]]]);
    check('a minimized window is not clipped', s.clip(':1.5', 7, 100, 50, 200, 100), false);
    game.minimized = false;

    s.clip(':1.5', 7, 100, 50, 200, 100);
    shell.emitted = [];
    shell.watched.get(':1.5')();
    check('caller gone from the bus: dropped', [shell.alive().length, shell.emitted], [0, [['ClipDropped', 7]]]);
    check('its name no longer watched', shell.watched.size, 0);
    check('a new caller may clip then', s.clip(':1.9', 7, 100, 50, 200, 100), true);

    shell.emitted = [];
    shell.all = [other, dock];
    game.fire('unmanaged');
    check('its window gone: dropped', [shell.alive().length, shell.emitted], [0, [['ClipDropped', 7]]]);
    s.destroy();
    check('destroy disconnects everything', [shell.display.connected, shell.layoutManager.connected], [0, 0]);
    check('destroy leaves no name watched', shell.watched.size, 0);
}

{
    const shell = fakeShell();
    const s = new Service.ShellService(shell);
    const game = new FakeWindow(7, {x: 100, y: 50, width: 200, height: 100});
    shell.all = [game];
    check('an unknown window is not watched', s.watch(':1.5', 99), false);
    check('a window is watched', s.watch(':1.5', 7), true);
    for (const signal of ['position-changed', 'size-changed', 'notify::minimized']) {
        shell.emitted = [];
        game.fire(signal);
        check(`${signal} told`, shell.emitted, [['WindowChanged', 7]]);
    }
    shell.layoutManager.fire('monitors-changed');
    check('monitors told', shell.emitted.pop(), ['DesktopChanged']);
    s.unwatch(':1.9');
    check('another caller cannot end the watch', game.connected, 4);
    check('another caller watches a window of its own', s.watch(':1.9', 7), true);
    s.unwatch(':1.9');
    check('... and ends only its own watch', game.connected, 4);
    check('another caller watching nothing', s.watch(':1.9', 99), false);
    check('... leaves ours', game.connected, 4);
    shell.emitted = [];
    game.fire('unmanaged');
    check('its end told once, watch over', [shell.emitted, game.connected], [[['WindowGone', 7]], 0]);
    s.watch(':1.5', 7);
    shell.watched.get(':1.5')();
    check('caller gone: watch over', game.connected, 0);
    s.destroy();
}

print(`${passed} passed, ${failures} failed`);
if (failures > 0) imports.system.exit(1);
