#include "host/busy_gate.h"

#include <QCoreApplication>
#include <QTimer>
#include <vector>

namespace host {

namespace {
int gBusy = 0;
bool gAbort = false;
std::vector<std::function<void()>>& Waiting() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}
}  // namespace

void EnterBusy() { ++gBusy; }

void LeaveBusy() {
    if (gBusy > 0)
        --gBusy;
    if (gBusy == 0)
        gAbort = false;
    if (gBusy > 0 || Waiting().empty())
        return;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        std::vector<std::function<void()>> requests;
        requests.swap(Waiting());
        for (auto& request : requests) {
            // A request may start another busy period: the rest wait again.
            if (IsBusy())
                Waiting().push_back(std::move(request));
            else
                request();
        }
    });
}

bool IsBusy() { return gBusy > 0; }

void RequestBusyAbort() {
    if (IsBusy())
        gAbort = true;
}

bool BusyAbortRequested() { return gAbort; }

void RunWhenIdle(std::function<void()> request) {
    if (IsBusy())
        Waiting().push_back(std::move(request));
    else
        request();
}

}  // namespace host
