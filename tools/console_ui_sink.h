#pragma once
// There is no window system at build time: a generator's messages go to
// the error stream, under the generator's name.
#include "host/ui_sink.h"

#include <cstdio>

class ConsoleUiSink : public host::UiSink {
public:
    explicit ConsoleUiSink(const char* program) : program_(program) {}
    int showBox(const host::BoxRequest& request) override {
        std::fprintf(stderr, "%s: %s\n", program_, request.text.c_str());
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
