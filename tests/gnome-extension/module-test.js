// The extension's module form (GNOME 45+) as the build writes it: each
// shared file loads as an ES module and exports what the entry point uses.
//   gjs -m module-test.js <folder of the module form>
import System from 'system';

const folder = System.programArgs[0];
const wanted = {
    'lock.js': ['clipRect', 'barrierLines', 'pointInside', 'ClipKeeper'],
    'service.js': ['BUS_NAME', 'OBJECT_PATH', 'INTERFACE_XML', 'ShellService', 'shellParts', 'exportService'],
};
let passed = 0, failed = 0;
for (const [file, names] of Object.entries(wanted)) {
    // eslint-disable-next-line no-await-in-loop
    const module = await import(`file://${folder}/${file}`);
    for (const name of names) {
        if (module[name] === undefined) {
            failed++;
            printerr(`FAIL ${file} does not export ${name}`);
        } else {
            passed++;
        }
    }
}
const Lock = await import(`file://${folder}/lock.js`);
if (Lock.clipRect(0, 0, 10, 10)?.width === 10) {
    passed++;
} else {
    failed++;
    printerr('FAIL the module form of lock.js does not work');
}
print(`${passed} passed, ${failed} failed`);
if (failed > 0) System.exit(1);
