"""The browsers of the pick socket benchmark, on Debian's python3-websockets.

latency URL COUNT SKIP_FIRST SOURCE...: opens one connection from each SOURCE address, the browsers of as many
households (the first one sends), reads and drops SKIP_FIRST messages on each (the service's snapshot), then
sends COUNT star changes of photo 1, 18 a second (under the service's message rate), each time waiting on the
sending connection for the message that carries it back: the pick service's patch or the peer's copy. Prints
the round trips in milliseconds as JSON.

snapshot URL ROUNDS: opens a connection ROUNDS times, one after another, and times the wait from the start of
the opening to the whole first message. Prints the times in milliseconds as JSON, and the message's size.
"""
import asyncio
import json
import sys
import time

import websockets


def star_change(index):
    return json.dumps({"type": "setStars", "imageId": 1, "stars": 1 + index % 5}, separators=(",", ":"))


def carries(reply, index):
    message = json.loads(reply)
    if message.get("type") == "setStars":
        return message.get("stars") == 1 + index % 5
    if message.get("type") == "patch":
        photo = message["photos"][0]
        return photo["id"] == 1 and photo["stars"] == 1 + index % 5
    return False


async def drain(connection):
    try:
        async for _ in connection:
            pass
    except websockets.ConnectionClosed:
        pass


async def latency(url, count, skip_first, sources):
    connections = [await websockets.connect(url, max_size=None, local_addr=(source, 0)) for source in sources]
    for connection in connections:
        for _ in range(skip_first):
            await connection.recv()
    drains = [asyncio.create_task(drain(connection)) for connection in connections[1:]]
    sender = connections[0]
    times = []
    for index in range(count):
        started = time.perf_counter()
        await sender.send(star_change(index))
        while not carries(await sender.recv(), index):
            pass
        times.append((time.perf_counter() - started) * 1000)
        await asyncio.sleep(max(0.0, 1 / 18 - (time.perf_counter() - started)))
    for connection in connections:
        await connection.close()
    await asyncio.gather(*drains)
    print(json.dumps({"ms": times}))


async def snapshot(url, rounds):
    times = []
    size = 0
    for _ in range(rounds):
        started = time.perf_counter()
        async with websockets.connect(url, max_size=None) as connection:
            message = await connection.recv()
            times.append((time.perf_counter() - started) * 1000)
            size = len(message)
    print(json.dumps({"ms": times, "bytes": size}))


if __name__ == "__main__":
    mode, url = sys.argv[1], sys.argv[2]
    if mode == "latency":
        asyncio.run(latency(url, int(sys.argv[3]), int(sys.argv[4]), sys.argv[5:]))
    else:
        asyncio.run(snapshot(url, int(sys.argv[3])))
