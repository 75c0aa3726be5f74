"""A WebSocket client on Debian's python3-websockets for the listener's tests; prints one line.

    ws_client.py echo URL        sends "hello", prints the answer
    ws_client.py status URL      prints the HTTP status that refused the upgrade
    ws_client.py oversize URL    sends a 70 KiB message, prints the close code the server sent
"""

import asyncio
import sys

import websockets


async def main(action, url):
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
