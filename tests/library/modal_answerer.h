#pragma once

// Answers the modal windows a call opens, as the user would: each one found is handed to a function
// that looks at it and closes it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

class ModalAnswerer {
public:
    using Answer = std::function<void(QWidget*)>;

    //! Polls for modal windows until disarmed; every new one goes to answer.
    explicit ModalAnswerer(Answer answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_ || !modal->isVisible())
                return;
            last_ = modal;
            ++count_;
            answer_(modal);
            last_ = nullptr;
        });
        timer_.start(10);
    }

    //! How many modal windows were answered.
    int count() const { return count_; }

private:
    Answer answer_;
    QTimer timer_;
    QWidget* last_ = nullptr;
    int count_ = 0;
};
