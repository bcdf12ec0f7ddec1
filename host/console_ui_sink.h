#pragma once
// Where no one can see a window (a generator at build time, the program on
// a platform without a screen), every box is told on the error stream under
// the program's name, answered with OK, and no file is chosen.
#include "host/cp1252.h"
#include "host/ui_sink.h"

#include <cstdio>

class ConsoleUiSink : public host::UiSink {
public:
    explicit ConsoleUiSink(const char* program) : program_(program) {}
    int showBox(const host::BoxRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", program_, host::FromCp1252(request.text).toLocal8Bit().constData());
        shown_ = true;
        return host::BoxOk;
    }
    void beep(int) override {}
    void setWaitCursor(bool) override {}
    QString chooseFile(const host::FileDialogRequest&) override { return {}; }
    // Whether anything went wrong enough to be told.
    bool Shown() const { return shown_; }

private:
    const char* program_;
    bool shown_ = false;
};
