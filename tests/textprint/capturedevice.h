#pragma once

#include <corvanta/textprint/device.h>

// Records every job handed to it; fails on demand.
class CaptureDevice : public corvanta::textprint::Device {
public:
    void output(const corvanta::textprint::Document& doc) override {
        jobs.append(doc);
        if (!failWith.isEmpty())
            throw corvanta::textprint::TextPrintError(failWith);
    }
    QList<corvanta::textprint::Document> jobs;
    QString failWith;
};
