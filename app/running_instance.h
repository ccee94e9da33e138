#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "simulator/working_folder.h"

// A second start of the desktop program in a working folder where it already
// runs, for the same user, brings the running window to the front instead of
// being refused by the folder's lock. The lock stays what keeps the batch
// program and other users out; this is only how the two desktop programs of
// one user find each other: a local socket named for the user and the folder,
// in the user's runtime folder (the temporary folder without one), which only
// its owner can reach.
class RunningInstance : public QObject {
    Q_OBJECT

  public:
    // The socket's path for `folder` and this user.
    static QString ChannelName(const WorkingFolder& folder);

    // Asks the program running in `folder` to raise its window. True once it
    // has answered that it did; false at once when none listens.
    static bool RaiseRunning(const WorkingFolder& folder);

    // Answers later starts in `folder` by raising `window`, or the window in
    // front of it (a stage's, a message box). Only for a program that holds
    // the folder's lock: a socket left by a killed run is taken over. False
    // when it cannot listen; the program then works on without.
    bool Listen(const WorkingFolder& folder, QWidget& window);

  private:
    void OnConnection();

    QLocalServer server_;
    QPointer<QWidget> window_;
};
