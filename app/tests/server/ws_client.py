"""A WebSocket client on Debian's python3-websockets for the listener's tests; prints one line.

    ws_client.py echo URL        sends "hello", prints the answer
    ws_client.py status URL      prints the HTTP status that refused the upgrade
    ws_client.py oversize URL    sends a 70 KiB message, prints the close code the server sent
    ws_client.py session URL     prints "open" (or "status CODE"), then obeys one command a line on stdin:
        send TEXT          sends TEXT as a text frame
        burst N TEXT       sends TEXT N times, "{i}" in it replaced by the message's number from 0
        recv SECONDS       prints "msg TEXT", "none" when nothing came in time, or "closed CODE REASON"
        stall              stops reading: what the server sends stays unread
        close              closes normally and prints "closed"
"""

import asyncio
import sys

import websockets


def say(*words):
    print(*words, flush=True)


async def obey(socket, command, argument):
    if command == "send":
        await socket.send(argument)
    elif command == "burst":
        count, text = argument.split(" ", 1)
        for number in range(int(count)):
            await socket.send(text.replace("{i}", str(number)))
        say("sent")
    elif command == "recv":
        try:
            say("msg", await asyncio.wait_for(socket.recv(), float(argument or 10)))
        except asyncio.TimeoutError:
            say("none")
        except websockets.exceptions.ConnectionClosed as closed:
            say("closed", closed.rcvd.code if closed.rcvd else "none", closed.rcvd.reason if closed.rcvd else "")
    elif command == "stall":
        socket.transport.pause_reading()
        say("stalled")
    elif command == "close":
        await socket.close()
        say("closed")


async def session(url):
    loop = asyncio.get_running_loop()
    commands = asyncio.StreamReader(limit=16 * 1024 * 1024)
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(commands), sys.stdin)
    try:
        socket = await websockets.connect(url, open_timeout=10, close_timeout=5, max_size=None, max_queue=None)
    except websockets.exceptions.InvalidStatusCode as refused:
        say("status", refused.status_code)
        return
    say("open")
    while line := await commands.readline():
        command, _, argument = line.decode().rstrip("\n").partition(" ")
        await obey(socket, command, argument)
    if socket.transport.is_reading():
        await socket.close()
    else:
        # A stalled browser just goes away: a closing handshake would wait for frames it no longer reads.
        socket.transport.abort()


async def main(action, url):
    if action == "session":
        await session(url)
        return
    if action == "status":
        try:
            async with websockets.connect(url, open_timeout=10):
                print("opened")
        except websockets.exceptions.InvalidStatusCode as refused:
            print(refused.status_code)
        return
    async with websockets.connect(url, open_timeout=10, close_timeout=5, max_size=None) as socket:
        if action == "echo":
            await socket.send("hello")
            print(await asyncio.wait_for(socket.recv(), 10))
        elif action == "oversize":
            await socket.send("x" * (70 * 1024))
            try:
                while True:
                    await asyncio.wait_for(socket.recv(), 10)
            except websockets.exceptions.ConnectionClosed as closed:
                print(closed.rcvd.code if closed.rcvd else "no close frame")


asyncio.run(main(sys.argv[1], sys.argv[2]))
