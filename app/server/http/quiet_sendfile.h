// sendfile(2) to a socket without the SIGPIPE a peer that has gone raises on Linux (sendfile takes no
// MSG_NOSIGNAL): the signal is held back on the calling thread for the call and a signal it raised is
// taken, so a reader that left is the EPIPE of its own connection, never the end of the process.
#pragma once

#include <sys/types.h>

#include <cstddef>

// As sendfile(2): bytes sent, or -1 with errno set.
ssize_t quietSendfile(int socket, int file, off_t* offset, std::size_t count);
