// The device's side of each connection: non-blocking reads and writes with bounded
// buffers, and accepting within a cap. No peer can make the device block or grow
// without limit: a peer that does not read its replies is dropped.
#pragma once

#include "core/device.h"

#include <cstdint>
#include <vector>

// Unread replies beyond this drop the peer.
constexpr size_t CONN_MAX_UNREAD = 1u << 20;
// A connection that has not said hello within this much real time is closed.
constexpr int CONN_HELLO_MS = 3000;

typedef void (*ConnDispatchFn)(DevConn& c, uint32_t op, std::vector<uint8_t>& body);

// Queues a reply and sends what the socket takes now.
void ConnQueueFrame(DevConn& c, uint32_t status, const std::vector<uint8_t>& body);
// What to poll the connection for (0 while its input is full and its output empty).
short ConnPollEvents(const DevConn& c);
// Acts on poll's revents: sends queued output, reads and dispatches complete frames.
void ConnService(DevConn& c, short revents, ConnDispatchFn dispatch);
// Dispatches a frame that arrived while the connection's request was parked.
void ConnDispatchBuffered(DevConn& c, ConnDispatchFn dispatch);
// Closes the peer as the device's decision; its program is then treated as ended.
void ConnDrop(DevConn& c, const char* why);

// Whether the connection is to be closed now. One whose thread ended gets the answer to
// its parked request first (its wait fails as it should), then is closed.
bool ConnFinished(DevConn& c);

// Accepts what is waiting on the listening socket, within the cap on connections.
void ConnAcceptAll(int listen_fd);
// Whether to poll the listening socket now (false while backing off after EMFILE).
bool ConnAcceptReady();
// Closes connections past their hello deadline.
void ConnExpireHellos();
// The poll timeout, lowered to wake for the next hello deadline or the end of a backoff.
int ConnWakeMs(int timeout_ms);
