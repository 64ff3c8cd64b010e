// The commands a test sends a helper of its own on stdin, one a line: each
// is handed to `run` on the event loop; once stdin ends none come.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <iostream>
#include <string>

inline void RunCommandLines(QSocketNotifier& stdinReady, std::function<void(const std::string&)> run) {
    QObject::connect(&stdinReady, &QSocketNotifier::activated, [&stdinReady, run = std::move(run)] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            stdinReady.setEnabled(false);  // the test is done with us
            return;
        }
        run(line);
    });
}
