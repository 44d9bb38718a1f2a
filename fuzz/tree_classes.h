#pragma once

// The class system of the fuzz targets that read trees and node arrays: the host tables, the
// built-in classes, the test classes their inputs name (and the test vector symbol, which the
// window settings' Score holds), and completion. Aborts on a failure.
// Once per process.
void RegisterTreeTestClasses();
