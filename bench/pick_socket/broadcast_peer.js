// A plain WebSocket server on the ws package that sends every message it gets to each open connection,
// as the pick service sends a photo's patch to every browser on the project. Prints its port, then serves.
const { WebSocketServer } = require('ws');

const server = new WebSocketServer({ host: '::1', port: 0 });
server.on('listening', () => console.log(server.address().port));
server.on('connection', (socket) => {
  socket.on('message', (data, isBinary) => {
    for (const client of server.clients) client.send(data, { binary: isBinary });
  });
});
