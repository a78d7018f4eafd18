#!/usr/bin/env node
// Plays a GUI's part against the engine: random but protocol-valid sequences of GUI actions under
// protocol 1 or 2, each checked against what a GUI relies on. chess.js holds the GUI's position and
// judges every move and result the engine announces. Every sequence has its own seed; a failing one
// leaves its transcript (what was sent, what came back, with times) and can be replayed alone.
'use strict';

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chess } = require('chess.js');

// ---------------------------------------------------------------------------------------------
// Timing. A loaded machine (two cores shared with builds) gets generous margins: a failure must be
// the engine's, never the scheduler's.
const MARGIN_MS = 4000; // beyond the engine's own limit for a move
const STOP_MS = 5000; // a word that ends a search: the move comes within this
const REPLY_MS = 10000; // pong, echo, features, start-up
const P1_MATE_SCORE = 29000; // protocol 1 shows a mate as 30000 minus its plies
const QUIT_MS = 5000; // from "quit" to the end of the process
// A search that only a word of ours ends (about 17 s by the clock).
const LONG = { mps: 0, base: '10', inc: 0, baseMs: 600000, incMs: 0 };
const LONG_CLOCK_CS = 60000;

// ---------------------------------------------------------------------------------------------
// Seeded choices: one generator per sequence.
function mulberry32(seed) {
  let a = seed >>> 0;
  return function next() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The seed of sequence i of a run: the run's seed and the index mixed, so that sequences differ.
function sequenceSeed(master, protocol, index) {
  let h = (master ^ Math.imul(protocol, 0x9e3779b1) ^ Math.imul(index + 1, 0x85ebca6b)) >>> 0;
  h = Math.imul(h ^ (h >>> 16), 0x7feb352d) >>> 0;
  h = Math.imul(h ^ (h >>> 15), 0x846ca68b) >>> 0;
  return (h ^ (h >>> 16)) >>> 0;
}

class Random {
  constructor(seed) {
    this.next = mulberry32(seed);
  }
  chance(p) {
    return this.next() < p;
  }
  int(lo, hi) {
    return lo + Math.floor(this.next() * (hi - lo + 1));
  }
  pick(list) {
    return list[Math.floor(this.next() * list.length)];
  }
  // [weight, value] pairs; weights of 0 are left out.
  weighted(pairs) {
    const live = pairs.filter((p) => p[0] > 0);
    let total = 0;
    for (const [w] of live) total += w;
    let r = this.next() * total;
    for (const [w, v] of live) {
      r -= w;
      if (r < 0) return v;
    }
    return live[live.length - 1][1];
  }
}

// ---------------------------------------------------------------------------------------------
// What the engine prints, by protocol. Anything a protocol-2 GUI cannot take is a failure once the
// start-up lines are over.
const RE = {
  thinking: /^ *(\d+) +(-?\d+) +(\d+) +(\d+)(?: +(.*))?$/,
  p1EngineMove: /^(\d+)\. \.\.\. (\S+)$/,
  p1Echo: /^(\d+)\. (\S+)$/,
  p1Ponder: /^Je suppose le coup : (\S+)$/,
  p2Move: /^move (\S+)$/,
  result: /^(1-0|0-1|1\/2-1\/2) \{([^}]*)\}$/,
  resign: /^resign$/,
  pong: /^pong (-?\d+)$/,
  error: /^Error \(([^)]*)\) ?: ?(.*)$/,
  illegal: /^Illegal move(?: \(([^)]*)\))?: (.*)$/,
  hint: /^Hint: (\S+)$/,
  bkLine: /^\t/,
  empty: /^$/,
  offerDraw: /^offer draw$/,
  stat01: /^stat01: (.*)$/,
  feature: /^feature ?(.*)$/,
  p1MoveText: /^([a-h][1-8])([a-h][1-8])([QRBN]?)$/,
  p2MoveText: /^([a-h][1-8])([a-h][1-8])([qrbn]?)$/,
};

// The result lines of the contract, with the position each claims.
const CLAIMS = {
  '1-0 {White mates}': (c) => c.isCheckmate() && c.turn() === 'b',
  '0-1 {Black mates}': (c) => c.isCheckmate() && c.turn() === 'w',
  '1/2-1/2 {stalemate}': (c) => c.isStalemate(),
  '1/2-1/2 {Insufficient material}': (c) => c.isInsufficientMaterial(),
  '1/2-1/2 {Drawn by 50-move rule}': (c) => c.isDrawByFiftyMoves(),
  '1/2-1/2 {Drawn by 3-fold repetition}': (c) => c.isThreefoldRepetition(),
};

// The feature values the contract promises and a GUI relies on.
const FEATURES = {
  setboard: '1',
  ping: '1',
  sigint: '0',
  reuse: '1',
  colors: '0',
  variants: 'normal',
  time: '1',
  memory: '1',
  usermove: '0',
  san: '0',
  draw: '1',
  analyze: '1',
  playother: '1',
  name: '1',
  ics: '0',
  pause: '0',
  nps: '0',
  debug: '0',
  smp: '0',
};

function parseFeatures(text) {
  const out = [];
  const re = /([A-Za-z_]+)=("([^"]*)"|\S+)/g;
  let m;
  while ((m = re.exec(text)) !== null) out.push([m[1], m[3] !== undefined ? m[3] : m[2]]);
  return out;
}

// A FEN from random play (so always a legal position), now and then one where the game is over
// unless a playable one is wanted (the contract does not say what analysis does with a game over).
function randomFen(rng, playable) {
  for (;;) {
    const c = new Chess();
    const plies = rng.int(0, rng.chance(0.3) ? 120 : 40);
    for (let i = 0; i < plies && !c.isGameOver(); i++) c.move(rng.pick(c.moves()));
    if (!playable || !c.isGameOver()) return c.fen();
  }
}

// A move as chess.js has it (from, to, promotion), picked among the legal ones. The verbose list
// costs milliseconds a call: the move is made and taken back instead.
function pickMove(chess, rng) {
  const list = chess.moves();
  if (list.length === 0) return null;
  const mv = chess.move(rng.pick(list));
  chess.undo();
  return mv;
}

// The legal move from-to(-promotion) of the side to move, or null; the position is left as it was.
function findMove(chess, from, to, promo) {
  let mv;
  try {
    mv = chess.move({ from, to, promotion: promo || undefined });
  } catch (e) {
    return null;
  }
  chess.undo();
  return (mv.promotion || '') === (promo || '') ? mv : null;
}

function coordinate(move, protocol) {
  const promo = move.promotion || '';
  return move.from + move.to + (protocol === 1 ? promo.toUpperCase() : promo);
}

// The engine's notation of a predicted move (P1 "Je suppose le coup"): O-O, e4xd5, a7a8Q, e7e8=Q.
function legalFromLooseText(chess, text) {
  const legal = chess.moves({ verbose: true });
  const t = text.replace(/[+#!?]/g, '');
  if (t === 'O-O' || t === 'O-O-O') return legal.find((m) => m.flags.includes(t === 'O-O' ? 'k' : 'q')) || null;
  const m = /^([a-h][1-8])x?([a-h][1-8])=?([QRBNqrbn]?)$/.exec(t);
  if (!m) return null;
  return legal.find((x) => x.from === m[1] && x.to === m[2] && (x.promotion || '') === m[3].toLowerCase()) || null;
}

function materialCount(chess) {
  let n = 0;
  for (const row of chess.board()) for (const sq of row) if (sq) n++;
  return n;
}

// ---------------------------------------------------------------------------------------------
// One engine process with its transcript.

class Session {
  constructor(opts, protocol, seed) {
    this.opts = opts;
    this.protocol = protocol;
    this.seed = seed;
    this.rng = new Random(seed);
    this.t0 = Date.now();
    this.transcript = [];
    this.failures = [];
    this.waiters = [];
    this.stats = { actions: 0, engineMoves: 0, notes: {} };
    this.exited = null;
    this.quitSentAt = null;
    this.cmdIdx = 0;
    this.readUpTo = 0; // the engine has provably read every command up to this index
    this.startPhase = true;
    this.m = this.freshModel();
  }

  freshModel() {
    return {
      chess: new Chess(),
      engineSide: 'b',
      force: false,
      analyzing: false,
      analyzeSince: 0,
      gameOver: false,
      resultSent: false,
      hard: false,
      hardIdx: 0,
      post: true,
      postIdx: 0,
      onMove: null, // {since, limitMs, stopBy, why, searchSeen}
      whyNoMove: 'the engine was not on move',
      justMoved: false,
      lastClaim: null,
      pings: [], // {n, idx}
      nextPing: 1,
      echoes: [], // P1 moves awaiting their echo: {text, idx}
      tolerated: new Map(), // lines that may come (lost or answered words)
      pendingErrors: 0, // P2 undo/remove refusals
      pendingHint: 0,
      pendingBk: 0,
      inBk: false,
      pendingDraw: 0,
      offeredDraw: false,
      pendingStat: 0,
      predicted: null, // the engine's expected reply (P1 ponder line, P2 hint)
      mayPonder: false, // P1: the engine may be pondering
      ponderSeen: false,
      searchStopIdx: Infinity, // no search may run once the engine has read this command
      lastThinking: null,
      lastEngineMoveAt: 0,
      timing: { level: null, st: null, sd: null, clockMs: null, movesInPeriod: 0, everLevel: false },
      features: null,
      gameOverReason: '',
    };
  }

  now() {
    return Date.now() - this.t0;
  }

  log(dir, text) {
    this.transcript.push([this.now(), dir, text]);
  }

  note(text) {
    this.log('#', text);
  }

  count(key) {
    this.stats.notes[key] = (this.stats.notes[key] || 0) + 1;
  }

  fail(text) {
    if (this.failures.length === 0) this.log('!', 'FAILURE: ' + text);
    this.failures.push(text);
    this.wake();
  }

  get failed() {
    return this.failures.length > 0;
  }

  // ---- process -------------------------------------------------------------------------------
  start() {
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torvik-gui-fuzz-'));
    const book = this.useBook ? this.opts.book : '';
    fs.writeFileSync(
      path.join(this.dir, 'Torvik4.ini'),
      `[Interface]\nProtocol=${this.protocol}\n[HashTable]\nSize=16\n[OpeningBook]\nPath=${book}\n`,
    );
    this.note(`protocol ${this.protocol}, seed ${this.seed}, book ${book || 'none'}, folder ${this.dir}`);
    this.proc = spawn(this.opts.engine, ['xboard'], { cwd: this.dir, stdio: ['pipe', 'pipe', 'pipe'] });
    this.pending = '';
    this.proc.stdout.setEncoding('utf8');
    this.proc.stdout.on('data', (chunk) => {
      this.pending += chunk;
      let nl;
      while ((nl = this.pending.indexOf('\n')) >= 0) {
        const line = this.pending.slice(0, nl).replace(/\r$/, '');
        this.pending = this.pending.slice(nl + 1);
        this.log('<', line);
        this.onLine(line);
      }
      this.wake();
    });
    this.proc.stderr.setEncoding('utf8');
    this.proc.stderr.on('data', (chunk) => {
      for (const l of chunk.split('\n')) if (l !== '') this.log('e', l);
      this.fail('the engine wrote to standard error');
    });
    this.proc.stdin.on('error', (e) => this.log('#', 'stdin: ' + e.code));
    this.proc.on('exit', (code, signal) => {
      this.exited = { code, signal, at: this.now() };
      this.log('#', `process ended: status ${code}, signal ${signal}`);
      if (this.pending !== '') this.log('<', this.pending + '   [no end of line]');
      if (this.quitSentAt === null) this.fail(`the engine died (status ${code}, signal ${signal}) before "quit"`);
      this.wake();
    });
    this.proc.on('error', (e) => this.fail('cannot start the engine: ' + e.message));
  }

  send(line) {
    this.cmdIdx++;
    this.log('>', line);
    if (this.exited) return this.cmdIdx;
    this.proc.stdin.write(line + '\n');
    return this.cmdIdx;
  }

  cleanup() {
    if (this.proc && !this.exited) this.proc.kill('SIGKILL');
    try {
      fs.rmSync(this.dir, { recursive: true, force: true });
    } catch (e) {
      /* a folder left in /tmp is no failure */
    }
  }

  // ---- waiting -------------------------------------------------------------------------------
  wake() {
    const still = [];
    for (const w of this.waiters) {
      if (this.failed || w.pred()) {
        clearTimeout(w.timer);
        w.resolve(!this.failed);
      } else still.push(w);
    }
    this.waiters = still;
  }

  // Resolves true once pred holds, false at a failure or at the timeout (a failure named by what,
  // unless what is null: then the caller only wanted to know).
  until(pred, ms, what) {
    if (this.failed) return Promise.resolve(false);
    if (pred()) return Promise.resolve(true);
    return new Promise((resolve) => {
      const w = { pred, resolve };
      w.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((x) => x !== w);
        if (what) this.fail(what);
        resolve(false);
      }, Math.max(0, ms));
      this.waiters.push(w);
    });
  }

  sleep(ms) {
    return new Promise((r) => setTimeout(r, ms));
  }

  // Lets every line already in the pipe be read before the next word is chosen.
  async settle() {
    await new Promise((r) => setImmediate(r));
    await new Promise((r) => setImmediate(r));
  }

  // ---- output ------------------------------------------------------------------------------------
  onLine(line) {
    const m = this.m;
    const p = this.protocol;
    let r;
    if (this.quitSentAt !== null && this.quitIdle) {
      this.fail(`a line after "quit" sent to an idle engine: ${JSON.stringify(line)}`);
      return;
    }
    if (this.crossed) {
      // No verdict after a crossing: the pongs only, for the waits on them.
      if ((r = RE.pong.exec(line)) && m.pings.length > 0) m.pings.shift();
      return;
    }
    if ((r = RE.thinking.exec(line))) return this.onThinking(r);
    if (line !== '' && !RE.bkLine.test(line) && !RE.result.test(line)) {
      m.justMoved = false;
      if (!(p === 1 && RE.p1Ponder.test(line))) m.ponderAllowed = false;
    }
    if (m.inBk && !RE.bkLine.test(line) && !RE.empty.test(line)) {
      this.fail('the "bk" answer did not end with an empty line before ' + JSON.stringify(line));
      return;
    }
    if (p === 1) {
      if ((r = RE.p1EngineMove.exec(line))) return this.onEngineMove(r[2]);
      if ((r = RE.p1Echo.exec(line))) return this.onEcho(r[2]);
      if ((r = RE.p1Ponder.exec(line))) return this.onPonderLine(r[1]);
    } else {
      if ((r = RE.p2Move.exec(line))) return this.onEngineMove(r[1]);
      if ((r = RE.pong.exec(line))) return this.onPong(Number(r[1]));
      if ((r = RE.feature.exec(line)) && (this.expectFeatures || !this.startPhase)) {
        this.startPhase = false;
        return this.onFeature(r[1]);
      }
      if ((r = RE.hint.exec(line)) && !this.startPhase) return this.onHint(r[1]);
      if (RE.bkLine.test(line) && !this.startPhase) return this.onBkLine(line);
      if (RE.empty.test(line) && !this.startPhase && m.inBk) {
        m.inBk = false;
        m.pendingBk--;
        return;
      }
      if (RE.offerDraw.test(line) && !this.startPhase) return this.onOfferDraw();
      if ((r = RE.stat01.exec(line)) && !this.startPhase) return this.onStat(r[1]);
    }
    if ((r = RE.result.exec(line))) return this.onResult(line);
    if (RE.resign.test(line)) return this.onResign();
    if ((r = RE.error.exec(line))) return this.onError(line, r[1], r[2]);
    if ((r = RE.illegal.exec(line))) {
      this.fail(`the engine refused a legal move of ours: ${JSON.stringify(line)}`);
      return;
    }
    if (this.startPhase) return; // banner, "xboard", "Chess", the book and tablebase lines
    this.fail(
      p === 2
        ? `a line a protocol-2 GUI cannot take: ${JSON.stringify(line)}`
        : `a line not in the protocol-1 dialogue: ${JSON.stringify(line)}`,
    );
  }

  searchMayRun() {
    const m = this.m;
    return m.onMove !== null || m.analyzing || this.readUpTo < m.searchStopIdx;
  }

  onThinking(r) {
    const m = this.m;
    const t = this.now();
    const depth = Number(r[1]);
    const score = Number(r[2]);
    const time = Number(r[3]);
    const pv = r[5] || '';
    if (m.onMove && !m.onMove.searchSeen) m.onMove.searchSeen = t;
    if (!this.searchMayRun()) {
      this.fail('thinking output when no search can be running (after the engine read what ended it)');
      return;
    }
    if (this.protocol === 2 && !this.startPhase) {
      for (const w of pv.split(/\s+/).filter((x) => x !== '')) {
        if (!RE.p2MoveText.test(w)) {
          this.fail(`a thinking line whose line of play is not in plain coordinates (${JSON.stringify(w)})`);
          return;
        }
      }
      const analysisMaybe = m.analyzing || m.analysisEndIdx > this.readUpTo;
      if (!m.post && m.postIdx <= this.readUpTo && !analysisMaybe) {
        this.fail('a thinking line after "nopost" (the engine had read it)');
        return;
      }
      // Hundredths since the search began: never more than the time since the last event that
      // could have started it, and growing with the clock within one search.
      const floor = Math.min(m.searchFloor === undefined ? 0 : m.searchFloor, t);
      if (time > (t - floor) / 10 + 100) {
        this.fail(`thinking time ${time} is more hundredths than the ${t - floor} ms the search can have run`);
        return;
      }
      const last = m.lastThinking;
      const settled = m.searchStartAt !== undefined && last && last.at - m.searchStartAt > 1000;
      if (settled && last.searchId === m.searchId && depth >= last.depth && time >= last.time && t - last.at >= 3000) {
        const wall = t - last.at;
        if ((time - last.time) * 10 < wall * 0.4 - 500) {
          this.fail(`thinking time went from ${last.time} to ${time} in ${wall} ms: not hundredths`);
          return;
        }
      }
    }
    m.lastThinking = { depth, score, time, at: t, searchId: m.searchId };
  }

  // A move text in the protocol's notation, legal in the GUI's position, or a failure.
  legalMove(text, what) {
    const re = this.protocol === 1 ? RE.p1MoveText : RE.p2MoveText;
    const r = re.exec(text);
    if (!r) {
      this.fail(`${what} ${JSON.stringify(text)} is not a move in the protocol-${this.protocol} notation`);
      return null;
    }
    const mv = findMove(this.m.chess, r[1], r[2], r[3].toLowerCase());
    if (!mv) {
      this.fail(`${what} ${text} is illegal in ${this.m.chess.fen()}`);
      return null;
    }
    return mv;
  }

  onEngineMove(text) {
    const m = this.m;
    const t = this.now();
    if (!m.onMove) {
      // The engine may have ended its search (a mate found, its depth reached) and sent its move
      // before the word that abandons the search reached it: the two cross on the pipes, and no
      // GUI can tell whose state the other is in. A move legal in the position the search had, that
      // arrives before any pong shows the word was read, ends the sequence without a verdict.
      // Under protocol 1 no pong can show that; a search that ends by itself on a mate it found
      // (its thinking lines show it) is the one that can cross the word.
      const c = m.crossing;
      const last = m.lastThinking;
      const unread =
        c &&
        (this.protocol === 2
          ? this.readUpTo < c.idx
          : last && last.searchId === m.searchId && Math.abs(last.score) >= P1_MATE_SCORE);
      if (unread) {
        const r = (this.protocol === 1 ? RE.p1MoveText : RE.p2MoveText).exec(text);
        if (r && findMove(new Chess(c.fen), r[1], r[2], r[3].toLowerCase())) {
          this.note(`the engine's move ${text} crossed "${c.word}" (sent before it read the word): the sequence ends here`);
          this.count('moves crossing a word that ends the search');
          this.crossed = true;
          return;
        }
      }
      this.fail(`the engine announced a move (${text}) when it must not move: ${m.whyNoMove}`);
      return;
    }
    if (this.protocol === 1 && m.echoes.length > 0) {
      this.fail(`the engine moved (${text}) before echoing our move ${m.echoes[0].text}`);
      return;
    }
    const elapsed = t - m.onMove.since;
    const mv = this.legalMove(text, 'the engine move');
    if (!mv) return;
    if (elapsed > m.onMove.limitMs) {
      this.fail(`the engine took ${elapsed} ms for a move; its limit with the margin was ${m.onMove.limitMs} ms`);
      return;
    }
    if (m.onMove.stopBy && t > m.onMove.stopBy) {
      this.fail(`the move came ${t - m.onMove.stopAt} ms after a word that ends the search`);
      return;
    }
    m.chess.move(mv);
    m.claimChess = m.chess; // a claim that follows the move is judged on this game
    this.stats.engineMoves++;
    this.chargeClock(elapsed);
    m.onMove = null;
    m.justMoved = true;
    m.lastEngineMoveAt = t;
    m.searchFloor = t - 50; // a ponder starts after the move
    m.searchId = (m.searchId || 0) + 1; // and is a search of its own
    m.searchStartAt = t;
    m.predicted = null;
    m.ponderSeen = false;
    m.whyNoMove = 'it had just moved and the GUI was on move';
    // After its move the engine may ponder (and then prints thinking lines); without pondering no
    // search runs until the GUI's next word that starts one.
    m.mayPonder = m.hard || m.hardIdx > this.readUpTo;
    m.ponderAllowed = m.mayPonder; // the ponder line follows the move even if "?" already went
    m.fenAfterEngineMove = m.chess.fen();
    m.searchStopIdx = m.mayPonder ? Infinity : -1;
    if (this.protocol === 1) this.startPhase = false;
    if (m.chess.isGameOver()) {
      this.setGameOver('the engine move ended the game (' + this.gameOverText() + ')');
      // Its result line follows the move and may still be on its way.
      m.claimMayFollow = true;
    }
  }

  onEcho(text) {
    const m = this.m;
    const e = m.echoes.shift();
    if (!e) {
      this.fail(`an echo of a move we did not send: ${text}`);
      return;
    }
    if (e.text !== text) {
      this.fail(`the echo ${text} is not our move ${e.text}`);
      return;
    }
    this.readUpTo = Math.max(this.readUpTo, e.idx);
    this.startPhase = false;
    m.echoAt = this.now();
  }

  onPonderLine(text) {
    const m = this.m;
    if (!m.ponderAllowed) {
      const why = m.gameOver ? ` (game over: ${m.gameOverReason})` : '';
      this.fail(`a ponder line (${text}) when the engine cannot ponder${why}`);
      return;
    }
    m.ponderAllowed = false;
    const mv = legalFromLooseText(new Chess(m.fenAfterEngineMove), text);
    if (!mv) {
      this.fail(`the predicted move ${text} is not legal for the GUI in ${m.fenAfterEngineMove}`);
      return;
    }
    // Only worth a ponder hit while the game is still where the engine left it.
    if (m.chess.fen() === m.fenAfterEngineMove) {
      m.predicted = mv;
      m.ponderSeen = m.mayPonder;
    }
  }

  onPong(n) {
    const m = this.m;
    const p = m.pings.shift();
    if (!p) {
      this.fail(`pong ${n} without a ping`);
      return;
    }
    if (p.n !== n) {
      this.fail(`pong ${n} where pong ${p.n} was due`);
      return;
    }
    if (this.startPhase) this.startPhase = false;
    this.readUpTo = Math.max(this.readUpTo, p.idx);
    if (m.pendingErrors > 0 && p.idx >= m.lastErrorIdx) {
      this.fail('no "Error" line for a refused undo/remove before the pong that followed it');
      return;
    }
    if (m.pendingStat > 0 && p.idx >= m.lastStatIdx) {
      this.fail('no "stat01:" line for "." before the pong that followed it');
      return;
    }
    if (m.pendingBk > 0 && p.idx >= m.lastBkIdx) {
      this.fail('no complete "bk" answer (tab lines, then an empty line) before the pong that followed it');
      return;
    }
    if (p.idx >= m.lastHintIdx) m.pendingHint = 0;
    if (p.idx >= m.lastDrawIdx) m.pendingDraw = 0;
  }

  onFeature(text) {
    const m = this.m;
    if (!this.expectFeatures) {
      this.fail('feature line without "protover": ' + text);
      return;
    }
    m.features = m.features || {};
    for (const [k, v] of parseFeatures(text)) {
      if (k === 'option') continue;
      m.features[k] = v;
    }
    if (m.features.done === '1') this.expectFeatures = false;
  }

  onHint(text) {
    const m = this.m;
    if (m.pendingHint <= 0) {
      this.fail(`"Hint: ${text}" without a pending "hint"`);
      return;
    }
    const mv = this.legalMove(text, 'the hint');
    if (!mv) return;
    m.pendingHint = 0;
    m.predicted = mv;
  }

  onBkLine() {
    const m = this.m;
    if (m.pendingBk <= 0) {
      this.fail('a book line without a pending "bk"');
      return;
    }
    m.inBk = true;
  }

  onOfferDraw() {
    const m = this.m;
    if (m.pendingDraw <= 0) {
      this.fail('"offer draw" without our "draw"');
      return;
    }
    m.pendingDraw = 0;
    m.offeredDraw = true;
  }

  onStat(text) {
    const m = this.m;
    if (m.pendingStat <= 0) {
      this.fail('"stat01:" without a pending "."');
      return;
    }
    if (!/^\d+ \d+ \d+ \d+ \d+( \S+)?$/.test(text)) {
      this.fail(`"stat01: ${text}" is not "time nodes ply movesleft movestotal [move]"`);
      return;
    }
    m.pendingStat--;
  }

  onResult(line) {
    const m = this.m;
    const check = CLAIMS[line];
    if (!check) {
      this.fail(`a result line not in the contract: ${JSON.stringify(line)}`);
      return;
    }
    // After its move the claim is on the game as the move left it, whatever we sent meanwhile.
    const judged = m.justMoved && m.claimChess ? m.claimChess : m.chess;
    if (!check(judged)) {
      this.fail(`a false claim ${JSON.stringify(line)} in ${judged.fen()}`);
      return;
    }
    // The engine announces the end after its own move, or instead of a move when it has none.
    if (m.onMove && m.chess.moves().length === 0) {
      m.onMove = null;
      m.searchStopIdx = -1; // no move played: nothing to ponder on
      m.mayPonder = false;
      m.lastClaim = line;
      this.setGameOver('the engine, on move, announced ' + line);
      return;
    }
    if (m.justMoved) {
      m.claimMayFollow = false;
      m.lastClaim = line;
      this.setGameOver('the engine claimed ' + line + ' after its move');
      return;
    }
    if (m.lastClaim === line && m.gameOver) {
      this.count('result line repeated');
      this.note('the same result line again');
      return;
    }
    this.fail(`a result line ${JSON.stringify(line)} neither after an engine move nor when it was on move`);
  }

  onResign() {
    const m = this.m;
    if (!m.onMove) {
      this.fail('"resign" when the engine was not on move');
      return;
    }
    m.onMove = null;
    // It played no move: there is nothing to ponder on, and the game is over.
    m.searchStopIdx = -1;
    m.mayPonder = false;
    m.whyNoMove = 'it had resigned';
    this.setGameOver('the engine resigned');
  }

  onError(line, kind, word) {
    const m = this.m;
    const n = m.tolerated.get(line) || 0;
    if (n > 0) {
      m.tolerated.set(line, n - 1);
      return;
    }
    if (this.protocol === 2 && m.pendingErrors > 0) {
      m.pendingErrors--;
      return;
    }
    if (/^result$|^\{|\}$/.test(word)) {
      this.fail(`an error line for a word of our "result" comment: ${JSON.stringify(line)}`);
      return;
    }
    this.fail(`an error line for a word we sent as the contract has it: ${JSON.stringify(line)}`);
  }

  tolerate(line) {
    this.m.tolerated.set(line, (this.m.tolerated.get(line) || 0) + 1);
  }

  setGameOver(reason) {
    const m = this.m;
    m.gameOver = true;
    m.gameOverReason = reason;
    this.note('game over: ' + reason);
  }

  gameOverText() {
    const c = this.m.chess;
    if (c.isCheckmate()) return 'checkmate';
    if (c.isStalemate()) return 'stalemate';
    if (c.isInsufficientMaterial()) return 'insufficient material';
    if (c.isThreefoldRepetition()) return 'threefold repetition';
    if (c.isDrawByFiftyMoves()) return 'fifty moves';
    return 'over';
  }

  // ---- the clock the GUI keeps for the engine ---------------------------------------------------
  chargeClock(elapsed) {
    const tm = this.m.timing;
    if (tm.clockMs === null) return;
    tm.clockMs -= elapsed;
    tm.clockMs += tm.level.incMs;
    if (tm.level.mps > 0 && ++tm.movesInPeriod >= tm.level.mps) {
      tm.movesInPeriod = 0;
      tm.clockMs += tm.level.baseMs;
    }
  }

  // The most the engine may take for its coming move: a fixed time per move (st), its clock, or
  // the 15 s the engine takes before any time control; depth limits only shorten it.
  moveLimitMs() {
    const tm = this.m.timing;
    const candidates = [];
    if (tm.st !== null) candidates.push(tm.st * 1000);
    if (tm.clockMs !== null) candidates.push(Math.max(tm.clockMs, 0));
    if (!tm.everLevel && tm.st === null) candidates.push(15000);
    return Math.max(...candidates, 0) + MARGIN_MS;
  }

  // ---- sending, with the model kept --------------------------------------------------------------
  ping() {
    const m = this.m;
    const n = m.nextPing++;
    const idx = this.send('ping ' + n);
    m.pings.push({ n, idx });
    return n;
  }

  async pingAndWait() {
    const n = this.ping();
    return this.until(() => !this.m.pings.some((p) => p.n === n), REPLY_MS, `no "pong ${n}" within ${REPLY_MS} ms`);
  }

  // Before the clock starts, the GUI tells the engine its time, as xboard does before each move.
  sendClock() {
    const tm = this.m.timing;
    if (tm.clockMs === null) return;
    if (tm.clockMs < 1500) {
      // The clock ran low within the margin: the GUI gives both sides a new control.
      this.sendLevel(tm.level);
    }
    this.send('time ' + Math.max(1, Math.floor(tm.clockMs / 10)));
    if (this.protocol === 2) this.send('otim ' + Math.max(1, Math.floor(tm.clockMs / 10)));
  }

  sendLevel(level) {
    const tm = this.m.timing;
    this.send(`level ${level.mps} ${level.base} ${level.inc}`);
    tm.level = level;
    tm.clockMs = level.baseMs;
    tm.movesInPeriod = 0;
    tm.everLevel = true;
    if (this.protocol === 1) tm.st = null;
  }

  // With a depth limit any small control; without one, controls that give about a second a move.
  randomLevel() {
    const rng = this.rng;
    const timeBound = this.protocol === 1 ? !this.m.timing.sd || this.m.timing.sd > 4 : !this.m.timing.sd;
    const [mps, base, inc] = timeBound
      ? rng.pick([[40, '0:40', 0], [0, '0:20', 0], [0, '0:30', 0]])
      : [rng.pick([0, 0, 40, 5]), rng.pick(['0:15', '0:30', '1', '2']), rng.pick([0, 0, 1])];
    const [mi, se] = base.includes(':') ? base.split(':').map(Number) : [Number(base), 0];
    return { mps, base, inc, baseMs: (mi * 60 + se) * 1000, incMs: inc * 1000 };
  }

  // The engine is to move from now: the move (or a result line, or "resign") is awaited.
  engineOnMove(why, sinceOverride) {
    const m = this.m;
    const since = sinceOverride !== undefined ? sinceOverride : this.now();
    // Lines of a search that may still be printing keep the older start as the floor.
    const older = this.searchMayRun() && m.searchFloor !== undefined ? m.searchFloor : since;
    m.onMove = { since, limitMs: this.moveLimitMs(), why, searchSeen: 0 };
    m.searchId = (m.searchId || 0) + 1;
    m.searchStartAt = since;
    m.searchFloor = Math.min(since, older);
    m.mayPonder = false;
    m.searchStopIdx = Infinity;
  }

  async awaitEngineMove() {
    const m = this.m;
    if (!m.onMove) return true;
    const o = m.onMove;
    const end = Math.min(o.since + o.limitMs, o.stopBy || Infinity);
    const what = o.stopBy && end === o.stopBy
      ? `the engine did not move within ${STOP_MS} ms of a word that ends its search`
      : `the engine, on move (${o.why}), did not move within ${o.limitMs} ms`;
    const ok = await this.until(() => m.onMove === null, end - this.now() + 50, null);
    if (!ok && !this.failed) {
      const silent = !(m.lastThinking && m.lastThinking.searchId === m.searchId);
      this.fail(what + (silent ? ' (not a thinking line since: it never searched)' : ''));
    }
    return ok;
  }

  // The side the GUI plays: the one to move, unless the engine is.
  guiOnMove() {
    const m = this.m;
    return !m.force && !m.analyzing && !m.gameOver && m.chess.turn() !== m.engineSide;
  }

  // The game the engine's claim will be judged on is kept before we change ours.
  keepClaimGame() {
    const m = this.m;
    if (!m.justMoved || m.claimChess !== m.chess) return;
    const c = new Chess();
    c.loadPgn(m.chess.pgn());
    m.claimChess = c;
  }

  // A move of the GUI in its own name (or of either side in force mode and in analysis).
  async guiMove(mv, opts = {}) {
    const m = this.m;
    this.keepClaimGame();
    const text = coordinate(mv, 1).toLowerCase();
    const engineAnswers = !m.force && !m.analyzing && m.chess.turn() !== m.engineSide;
    if (engineAnswers) this.sendClock();
    const idx = this.send(text);
    m.chess.move(mv);
    m.predicted = null;
    if (this.protocol === 1) m.echoes.push({ text, idx });
    if (m.analyzing) {
      m.searchId = (m.searchId || 0) + 1;
      m.searchStartAt = this.now();
      return true;
    }
    // A move ends a ponder (hit or miss) and starts the engine's search.
    m.mayPonder = false;
    if (engineAnswers) {
      if (m.chess.isGameOver() && m.chess.moves().length === 0) {
        // Mate or stalemate by our move: the engine, on move, can only announce it.
        this.engineOnMove('our move left it without a move');
      } else {
        this.engineOnMove('after our move ' + text);
      }
      if (opts.noWait) return true;
      const ok = await this.awaitEngineMove();
      if (ok && m.chess.moves().length === 0 && !m.gameOver) this.setGameOver('no move left: ' + this.gameOverText());
      return ok;
    }
    if (m.chess.isGameOver()) this.setGameOver('our move ended the game (' + this.gameOverText() + ')');
    m.searchStopIdx = Math.min(m.searchStopIdx, idx);
    if (this.protocol === 1) {
      return this.until(() => m.echoes.length === 0, REPLY_MS, `no echo of ${text} within ${REPLY_MS} ms`);
    }
    return true;
  }

  randomGuiMove() {
    const m = this.m;
    // Now and then the move the engine expects: a ponder hit.
    if (m.predicted && this.rng.chance(0.4)) {
      const p = findMove(m.chess, m.predicted.from, m.predicted.to, m.predicted.promotion);
      if (p) return p;
    }
    return pickMove(m.chess, this.rng);
  }

  // Protocol 1: a word other than a move, "?", "time", "result" or "quit" that reaches a ponder is
  // lost. "?" ends any ponder (and between moves only earns an error line), so after it the engine
  // reads our words as commands.
  p1Settle() {
    const m = this.m;
    if (this.protocol !== 1 || !m.mayPonder) return;
    this.send('?');
    this.tolerate('Error (unknown command) : ?');
    this.searchEnded(this.cmdIdx);
  }

  // Words that end every search the engine may run (protocol 2: abandon it; any ponder too).
  searchEnded(idx) {
    const m = this.m;
    m.mayPonder = false;
    m.ponderSeen = false;
    // The first word that ends what may be running; a search already over stays over.
    if (!m.analyzing && !m.onMove && m.searchStopIdx === Infinity) m.searchStopIdx = idx;
  }

  // ---- one sequence ------------------------------------------------------------------------------
  async run(actions) {
    this.useBook = !!this.opts.book && this.rng.chance(0.5);
    this.start();
    try {
      await this.handshake();
      for (let i = 0; i < actions && !this.failed && !this.exited && !this.crossed; i++) {
        this.stats.actions++;
        await this.action();
        if (this.quitSentAt !== null) break;
      }
      if (!this.failed && this.quitSentAt === null) await this.quit();
    } finally {
      this.cleanup();
    }
  }

  async handshake() {
    const m = this.m;
    const rng = this.rng;
    this.send('xboard');
    if (this.protocol === 2) {
      if (rng.chance(0.7)) {
        this.expectFeatures = true;
        this.send('protover 2');
        await this.until(() => !this.expectFeatures, REPLY_MS, `no "feature ... done=1" within ${REPLY_MS} ms of "protover 2"`);
        if (this.failed) return;
        for (const [k, v] of Object.entries(FEATURES)) {
          if (m.features[k] !== v) this.fail(`feature ${k}=${m.features[k]} where the contract says ${k}=${v}`);
        }
        if (!m.features.myname) this.fail('no myname feature');
        if (this.failed) return;
        for (const k of ['setboard', 'ping', 'playother', 'analyze', 'time', 'draw']) this.send('accepted ' + k);
      } else {
        this.count('without protover');
      }
      await this.pingAndWait();
      if (this.failed) return;
      if (rng.chance(0.5)) this.send(rng.pick(['computer', 'name GUI Fuzzer', 'rating 2100 1900', 'random']));
      if (rng.chance(0.3)) this.send('memory ' + rng.pick([8, 16, 32]));
    }
    this.startPhase = this.protocol === 1; // protocol 1: until the first echo or move
    this.send('new');
    await this.setTimeControl();
    if (this.protocol === 2) {
      const post = rng.chance(0.7);
      this.send(post ? 'post' : 'nopost');
      m.post = post;
      m.postIdx = this.cmdIdx;
    }
    if (rng.chance(0.3)) this.setHard(true);
  }

  async setTimeControl() {
    const m = this.m;
    const rng = this.rng;
    const tm = m.timing;
    const p = this.protocol;
    const kind = rng.weighted([
      // Time-bound play (a second a move at least) is the slow part: a few sequences only.
      [p === 2 ? 4 : 0, 'st'],
      [90, 'level+sd'],
      [3, 'level'],
    ]);
    if (kind === 'st') {
      this.send('st 1');
      tm.st = 1;
      if (rng.chance(0.5)) {
        tm.sd = rng.int(2, 4);
        this.send('sd ' + tm.sd);
      }
      return;
    }
    // The depth first: the level chosen depends on it.
    if (kind === 'level+sd') tm.sd = rng.int(1, 3);
    this.sendLevel(this.randomLevel());
    if (tm.sd) this.send('sd ' + tm.sd);
  }

  setHard(on) {
    this.send(on ? 'hard' : 'easy');
    this.m.hard = on;
    this.m.hardIdx = this.cmdIdx;
  }

  state() {
    const m = this.m;
    if (m.gameOver) return 'over';
    if (m.analyzing) return 'analysis';
    if (m.force) return 'force';
    if (m.chess.turn() === m.engineSide) return 'engineIdle';
    return 'gui';
  }

  async action() {
    const m = this.m;
    const rng = this.rng;
    const p2 = this.protocol === 2 ? 1 : 0;
    await this.settle();
    const st = this.state();
    let kind;
    if (st === 'over') {
      kind = rng.weighted([
        [8, 'new'],
        [4, 'setboard'],
        [m.resultSent ? 0 : 3, 'result'],
        [2 * p2, 'ping'],
        [1, 'quit'],
      ]);
    } else if (st === 'analysis') {
      kind = rng.weighted([
        [10, 'amove'],
        [4, 'aundo'],
        [1, 'anew'],
        [2, 'asetboard'],
        [3, 'astat'],
        [2, 'hint'],
        [2, 'bk'],
        [3, 'ping'],
        [4, 'exit'],
        [0.3, 'quit'],
      ]);
    } else if (st === 'force') {
      kind = rng.weighted([
        [20, 'fmove'],
        [5 * p2, 'undo'],
        [3 * p2, 'remove'],
        [6, 'go'],
        [4 * p2, 'playother'],
        [3, 'new'],
        [3, 'setboard'],
        [3 * p2, 'analyze'],
        [3, 'settings'],
        [2, 'hint'],
        [1, 'bk'],
        [2 * p2, 'ping'],
        [1, 'result'],
        [1, '?'],
        [0.3, 'quit'],
      ]);
    } else if (st === 'engineIdle') {
      kind = rng.weighted([
        [10, 'go'],
        [3, 'force'],
        [2, 'new'],
        [2, 'setboard'],
        [2, 'settings'],
        [2 * p2, 'ping'],
        [1, 'result'],
      ]);
    } else {
      kind = rng.weighted([
        [30, 'move'],
        [10, 'interrupt'],
        [this.protocol === 1 && m.ponderSeen ? 4 : 0, 'ponderword'],
        [2, 'go'],
        [5, 'settings'],
        [2, 'hint'],
        [1, 'bk'],
        [1, '?'],
        [2 * p2, 'draw'],
        [3 * p2, 'ping'],
        [2 * p2, 'remove'],
        [4, 'force'],
        [3, 'new'],
        [2, 'setboard'],
        [1, 'result'],
        [3 * p2, 'analyze'],
        [1 * p2, 'playother'],
        [0.3, 'quit'],
      ]);
    }
    this.note(`action: ${kind} (${st})`);
    await this.perform(kind);
  }

  async perform(kind) {
    const m = this.m;
    const rng = this.rng;
    const p = this.protocol;
    switch (kind) {
      case 'move':
      case 'fmove': {
        const mv = this.randomGuiMove();
        if (!mv) {
          this.setGameOver('no legal move for the GUI');
          return;
        }
        await this.guiMove(mv);
        break;
      }
      case 'interrupt':
        await this.interrupt();
        break;
      case 'ponderword':
        await this.p1PonderWord();
        break;
      case 'go': {
        this.p1Settle();
        this.sendClock();
        this.send('go');
        m.force = false;
        m.engineSide = m.chess.turn();
        this.engineOnMove('after "go"');
        await this.awaitEngineMove();
        if (!this.failed && m.chess.moves().length === 0 && !m.gameOver) this.setGameOver('no move left: ' + this.gameOverText());
        break;
      }
      case 'playother': {
        const idx = this.send('playother');
        m.force = false;
        m.engineSide = m.chess.turn() === 'w' ? 'b' : 'w';
        this.searchEnded(idx);
        if (rng.chance(0.5)) await this.pingAndWait();
        break;
      }
      case 'force': {
        this.p1Settle();
        const idx = this.send('force');
        m.force = true;
        this.searchEnded(idx);
        m.whyNoMove = 'force mode';
        break;
      }
      case 'new':
      case 'anew':
        await this.newGame();
        break;
      case 'setboard':
      case 'asetboard': {
        this.p1Settle();
        const fen = randomFen(rng, m.analyzing);
        const idx = this.send('setboard ' + fen);
        m.chess = new Chess(fen);
        m.predicted = null;
        m.engineSide = m.chess.turn() === 'w' ? 'b' : 'w';
        m.gameOver = false;
        m.resultSent = false;
        m.whyNoMove = 'after "setboard" the GUI is on move';
        if (m.analyzing) {
          m.searchId++;
        } else this.searchEnded(idx);
        if (m.chess.isGameOver()) this.setGameOver('the set-up position is over (' + this.gameOverText() + ')');
        if (p === 2 && rng.chance(0.6)) await this.pingAndWait();
        break;
      }
      case 'settings':
        await this.settings();
        break;
      case 'hint':
      case 'bk': {
        this.p1Settle();
        const idx = this.send(kind);
        if (p === 1) this.tolerate(`Error (unknown command) : ${kind}`);
        else if (kind === 'hint') {
          m.pendingHint++;
          m.lastHintIdx = idx;
        } else {
          m.pendingBk++;
          m.lastBkIdx = idx;
        }
        if (p === 2) await this.pingAndWait();
        break;
      }
      case '?': {
        const idx = this.send('?');
        if (p === 1) {
          this.tolerate('Error (unknown command) : ?');
          m.mayPonder = false;
          m.searchStopIdx = Math.min(m.searchStopIdx, idx);
        }
        if (p === 2 && rng.chance(0.5)) await this.pingAndWait();
        break;
      }
      case 'draw': {
        const idx = this.send('draw');
        m.pendingDraw++;
        m.lastDrawIdx = idx;
        await this.pingAndWait();
        if (m.offeredDraw) await this.endByAgreement();
        break;
      }
      case 'ping':
        await this.pingAndWait();
        break;
      case 'undo':
      case 'aundo': {
        const idx = this.send('undo');
        this.keepClaimGame();
        if (m.chess.history().length < 1) {
          m.pendingErrors++;
          m.lastErrorIdx = idx;
        } else {
          m.chess.undo();
          m.gameOver = false;
        }
        m.predicted = null;
        if (m.analyzing) m.searchId++;
        else this.searchEnded(idx);
        if (rng.chance(0.7) || m.pendingErrors > 0) await this.pingAndWait();
        break;
      }
      case 'remove': {
        const idx = this.send('remove');
        this.keepClaimGame();
        if (m.chess.history().length < 2) {
          m.pendingErrors++;
          m.lastErrorIdx = idx;
        } else {
          m.chess.undo();
          m.chess.undo();
          m.gameOver = false;
        }
        m.predicted = null;
        this.searchEnded(idx);
        if (rng.chance(0.7) || m.pendingErrors > 0) await this.pingAndWait();
        break;
      }
      case 'result': {
        if (this.protocol === 2 && m.mayPonder) this.count('protocol-2 result when the engine may ponder');
        this.p1Settle();
        await this.sendResult();
        break;
      }
      case 'analyze': {
        this.send('analyze');
        m.analyzing = true;
        m.force = false;
        m.mayPonder = false;
        m.searchId = (m.searchId || 0) + 1;
        m.searchFloor = this.searchMayRun() && m.searchFloor !== undefined ? m.searchFloor : this.now();
        m.searchStartAt = this.now();
        m.searchStopIdx = Infinity;
        m.whyNoMove = 'analysis mode';
        await this.sleep(rng.int(5, 120));
        break;
      }
      case 'amove': {
        // Moves of either side that leave a game to analyse.
        let mv = null;
        for (let tries = 0; tries < 8 && !mv; tries++) {
          mv = pickMove(m.chess, rng);
          if (!mv) break;
          m.chess.move(mv);
          if (m.chess.isGameOver()) mv = null;
          m.chess.undo();
        }
        if (!mv) {
          await this.perform('aundo');
          return;
        }
        await this.guiMove(mv);
        await this.sleep(rng.int(5, 120));
        break;
      }
      case 'astat': {
        const idx = this.send('.');
        m.pendingStat++;
        m.lastStatIdx = idx;
        if (rng.chance(0.7)) await this.pingAndWait();
        break;
      }
      case 'exit': {
        const idx = this.send('exit');
        m.analyzing = false;
        m.force = true;
        m.analysisEndIdx = idx;
        m.searchStopIdx = idx;
        m.whyNoMove = 'force mode after "exit" from analysis';
        if (rng.chance(0.7)) await this.pingAndWait();
        break;
      }
      case 'quit':
        await this.quit();
        break;
      default:
        throw new Error('unknown action ' + kind);
    }
  }

  async newGame() {
    const m = this.m;
    this.p1Settle();
    const idx = this.send('new');
    m.chess = new Chess();
    m.predicted = null;
    m.engineSide = 'b';
    m.gameOver = false;
    m.resultSent = false;
    m.offeredDraw = false;
    // Both protocols: "new" leaves force mode (before the fix, protocol 1 kept it).
    if (!(this.opts.beforeFixes && this.protocol === 1)) m.force = false;
    // Protocol 2: "new" ends the depth limit; the GUI sends its settings again, as xboard does.
    if (this.protocol === 2 && m.timing.sd) this.send('sd ' + m.timing.sd);
    if (m.timing.level) {
      m.timing.clockMs = m.timing.level.baseMs;
      m.timing.movesInPeriod = 0;
    }
    m.whyNoMove = 'a new game with the engine playing Black';
    if (m.analyzing) m.searchId++;
    else this.searchEnded(idx);
    if (this.protocol === 2 && this.rng.chance(0.5)) await this.pingAndWait();
  }

  async sendResult() {
    const m = this.m;
    const rng = this.rng;
    const c = m.chess;
    const r = c.isCheckmate()
      ? c.turn() === 'w' ? '0-1 {Black mates}' : '1-0 {White mates}'
      : c.isDraw()
        ? '1/2-1/2 {Draw}'
        : rng.pick(['1-0 {White wins}', '0-1 {Black wins}', '1/2-1/2 {Draw agreed}', '* {Game aborted by the user}']);
    const idx = this.send('result ' + r);
    m.resultSent = true;
    this.setGameOver('our "result"');
    m.whyNoMove = 'after "result"';
    this.searchEnded(idx);
    if (this.protocol === 2 && rng.chance(0.6)) await this.pingAndWait();
  }

  async endByAgreement() {
    const m = this.m;
    m.offeredDraw = false;
    this.note('the engine accepted the draw: the GUI ends the game');
    const wasOnMove = m.onMove;
    const idx = this.send('result 1/2-1/2 {Draw agreed}');
    m.resultSent = true;
    m.onMove = null;
    if (wasOnMove) m.whyNoMove = '"result" came during its search';
    else m.whyNoMove = 'after "result"';
    this.setGameOver('draw agreed');
    this.searchEnded(idx);
    await this.pingAndWait();
  }

  async settings() {
    const m = this.m;
    const rng = this.rng;
    const p = this.protocol;
    const tm = m.timing;
    this.p1Settle();
    const what = rng.weighted([
      [3, 'level'],
      [p === 2 ? 1 : 0, 'st'],
      [3, 'sd'],
      [2, 'time'],
      [p === 2 ? 2 : 0, 'otim'],
      [3, 'hard'],
      [3, 'easy'],
      [p === 2 ? 2 : 0, 'post'],
      [p === 2 ? 2 : 0, 'nopost'],
    ]);
    switch (what) {
      case 'level':
        // Under protocol 2 the contract does not say whether "level" ends "st": both bound the move.
        this.sendLevel(this.randomLevel());
        break;
      case 'st':
        this.send('st 1');
        tm.st = 1;
        break;
      case 'sd': {
        const d = rng.int(1, 4);
        this.send('sd ' + d);
        tm.sd = d;
        break;
      }
      case 'time':
        if (tm.clockMs !== null) this.send('time ' + Math.max(1, Math.floor(tm.clockMs / 10)));
        break;
      case 'otim':
        this.send('otim ' + rng.int(100, 30000));
        break;
      case 'hard':
        this.setHard(true);
        break;
      case 'easy': {
        this.setHard(false);
        if (p === 2) this.searchEnded(this.cmdIdx);
        break;
      }
      case 'post':
      case 'nopost':
        this.send(what);
        m.post = what === 'post';
        m.postIdx = this.cmdIdx;
        break;
    }
    if (p === 2 && rng.chance(0.5)) await this.pingAndWait();
  }

  // Protocol 1: a word that reaches a ponder is lost. We send it only once the ponder line has
  // been seen; a ponder that ended on its own (a mate found, the deepest depth) would carry the word
  // out instead, so the word is sent again after "?" and the GUI's view holds either way. What is
  // checked: nothing but that the engine does not move and goes on taking our words.
  async p1PonderWord() {
    const m = this.m;
    const word = this.rng.pick(['force', 'new', 'easy', 'hard', 'hint', 'bk', 'level', 'sd', 'result']);
    if (word === 'result') {
      // Both protocols: "result" ends a ponder and the game quietly (before the fix: lost, and the
      // comment's words were errors).
      const r = this.rng.pick(['1-0 {White wins}', '0-1 {Black wins}', '1/2-1/2 {Draw agreed}']);
      this.note('protocol 1: "result" during the ponder');
      this.count('protocol-1 result in a ponder');
      const idx = this.send('result ' + r);
      if (this.opts.beforeFixes) for (const w of r.split(' ')) this.tolerate(`Error (unknown command) : ${w}`);
      m.resultSent = true;
      m.whyNoMove = 'after "result"';
      this.setGameOver('our "result" during a ponder');
      if (!this.opts.beforeFixes) this.searchEnded(idx);
      return;
    }
    this.note(`protocol 1: "${word}" during the ponder is lost; then "?" and the word again`);
    this.count('protocol-1 word lost in a ponder');
    // Protocol 1's "sd N" also sets 10000 seconds a move: only a small depth keeps the moves quick.
    const depth = m.timing.sd || this.rng.int(2, 4);
    switch (word) {
      case 'level': {
        const level = m.timing.level || this.randomLevel();
        this.send(`level ${level.mps} ${level.base} ${level.inc}`);
        break;
      }
      case 'sd':
        this.send('sd ' + depth);
        break;
      case 'hint':
      case 'bk':
        this.send(word);
        this.tolerate(`Error (unknown command) : ${word}`);
        break;
      default:
        this.send(word);
    }
    m.mayPonder = true; // it may have been read as a command, so a ponder cannot be ruled out either
    this.p1Settle();
    switch (word) {
      case 'force':
        await this.perform('force');
        break;
      case 'new':
        await this.newGame();
        break;
      case 'easy':
      case 'hard':
        this.setHard(word === 'hard');
        break;
      case 'level':
        this.sendLevel(m.timing.level || this.randomLevel());
        if (m.timing.sd) this.send('sd ' + m.timing.sd);
        break;
      case 'sd':
        this.send('sd ' + depth);
        m.timing.sd = depth;
        break;
      default:
        break;
    }
  }

  // The engine is made to search for long (by the clock and without a depth limit); once the search
  // is seen running, a word comes during it. What may come back follows the protocol.
  async interrupt() {
    const m = this.m;
    const rng = this.rng;
    const p = this.protocol;
    const tm = m.timing;
    this.p1Settle();
    const saved = { level: tm.level, st: tm.st, sd: tm.sd };
    // The long control (the clock is sent with our move).
    if (p === 1) {
      this.send('sd 60');
      this.sendLevel(LONG);
    } else if (tm.st !== null) {
      this.send('st 60');
      tm.st = 60;
      if (tm.sd) this.send('sd 60');
    } else {
      this.sendLevel(LONG);
      if (tm.sd) this.send('sd 60');
    }
    tm.sd = tm.sd ? 60 : tm.sd;

    // The search: our move, or "go" for the side to move now and then.
    let started = false;
    if (rng.chance(0.85)) {
      const mv = this.randomGuiMove();
      if (mv) {
        await this.guiMove(mv, { noWait: true });
        started = m.onMove !== null;
      }
    } else {
      this.sendClock();
      this.send('go');
      m.force = false;
      m.engineSide = m.chess.turn();
      this.engineOnMove('after "go"');
      // Protocol 1 has no echo for "go": lines of a ponder just stopped may still be under way.
      m.echoAt = this.now() + 100;
      started = true;
    }
    const restore = async () => {
      if (this.failed || this.quitSentAt !== null) return;
      this.p1Settle();
      if (p === 1) {
        if (saved.level) this.sendLevel(saved.level);
        if (saved.sd) this.send('sd ' + saved.sd);
      } else if (saved.st !== null) {
        this.send('st ' + saved.st);
        tm.st = saved.st;
        if (saved.sd) this.send('sd ' + saved.sd);
      } else {
        if (saved.level) this.sendLevel(saved.level);
        if (saved.sd) this.send('sd ' + saved.sd);
      }
      tm.sd = saved.sd;
    };
    if (!started || this.failed) return restore();

    // Running for sure: protocol 2 by a pong that came before any move, protocol 1 by a thinking
    // line (not a book move, nor an only move) that shows no mate near and much of the board.
    const running = () =>
      m.onMove &&
      (p === 2
        ? true
        : m.echoes.length === 0 &&
          m.lastThinking &&
          m.lastThinking.at > (m.echoAt || 0) &&
          m.lastThinking.searchId === m.searchId &&
          m.lastThinking.depth >= 2 &&
          Math.abs(m.lastThinking.score) < 1500);
    let confirmed = false;
    if (p === 2) {
      await this.sleep(rng.int(20, 80));
      if (m.onMove) {
        await this.pingAndWait();
        await this.settle();
        confirmed = m.onMove !== null && !this.failed;
      }
    } else {
      await this.until(() => running() || !m.onMove, 3000, null);
      await this.settle();
      confirmed = !!running() && materialCount(m.chess) > 5;
    }
    if (this.failed) return;
    if (!m.onMove) {
      this.note('the engine moved at once (book, only move or a mate): no word during its search');
      if (m.chess.moves().length === 0 && !m.gameOver) this.setGameOver('no move left: ' + this.gameOverText());
      return restore();
    }
    if (!confirmed) {
      this.note('the search was not seen running as needed: "?"');
      await this.moveNow();
      return restore();
    }
    this.count('words during a search');
    const word =
      p === 1
        ? rng.weighted([
            [3, '?'],
            [2, 'time'],
            [2, 'result'],
            [1, 'quit'],
            [6, 'lost'],
          ])
        : rng.weighted([
            [3, '?'],
            [5, 'inplace'],
            [2, 'force'],
            [2, 'new'],
            [2, 'undo'],
            [2, 'remove'],
            [2, 'result'],
            [2, 'setboard'],
            [2, 'draw'],
            [1, 'quit'],
          ]);
    this.note(`word during the search: ${word}`);
    switch (word) {
      case '?':
        await this.moveNow();
        break;
      case 'time': {
        this.send('time ' + LONG_CLOCK_CS);
        await this.sleep(rng.int(10, 100));
        await this.moveNow();
        break;
      }
      case 'quit':
        await this.quit();
        return;
      case 'result': {
        const r = rng.pick(['1-0 {White wins}', '0-1 {Black wins}', '1/2-1/2 {Draw agreed}', '* {Game aborted}']);
        this.mayBeCrossed('result');
        const idx = this.send('result ' + r);
        m.resultSent = true;
        if (p === 1 && this.opts.beforeFixes) {
          // Before the fix: the word is lost, the engine moves, the comment's words are errors.
          m.onMove.stopAt = this.now();
          m.onMove.stopBy = this.now() + STOP_MS;
          for (const w of r.split(' ')) this.tolerate(`Error (unknown command) : ${w}`);
          await this.awaitEngineMove();
          this.setGameOver('our "result" (lost by the engine before the fix)');
          m.whyNoMove = 'after "result"';
          break;
        }
        m.onMove = null;
        m.whyNoMove = '"result" came during its search (which must end without a move)';
        this.setGameOver('our "result" during its search');
        this.searchEnded(idx);
        if (p === 2) await this.pingAndWait();
        else await this.sleep(rng.int(20, 200));
        break;
      }
      case 'lost': {
        // Protocol 1: the word stops the search and is lost; the engine plays its move. The GUI
        // then sends the word again between moves.
        const w = rng.pick(['force', 'new', 'easy', 'hard', 'level', 'sd', 'hint', 'bk']);
        this.note(`protocol 1: "${w}" during the search is lost, the engine moves`);
        this.count('protocol-1 word lost in a search');
        const before = m.chess.fen();
        if (w === 'level') this.send(`level 0 ${LONG.base} 0`);
        else if (w === 'sd') this.send('sd 60');
        else this.send(w);
        if (w === 'hint' || w === 'bk') this.tolerate(`Error (unknown command) : ${w}`);
        m.onMove.stopAt = this.now();
        m.onMove.stopBy = this.now() + STOP_MS;
        await this.awaitEngineMove();
        if (this.failed) return;
        if (!m.gameOver) this.note(`the engine moved in the game it had (${before})`);
        m.mayPonder = true;
        this.p1Settle();
        if (w === 'force') await this.perform('force');
        else if (w === 'new') await this.newGame();
        else if (w === 'easy' || w === 'hard') this.setHard(w === 'hard');
        break;
      }
      case 'inplace': {
        const w = rng.pick(['ping', 'time', 'otim', 'post', 'nopost', 'hard', 'easy', 'bk', 'computer']);
        this.note(`protocol 2: "${w}" is taken in place and the search goes on`);
        if (w === 'ping') {
          /* the pings below */
        } else if (w === 'time') this.send('time ' + LONG_CLOCK_CS);
        else if (w === 'otim') this.send('otim ' + LONG_CLOCK_CS);
        else if (w === 'post' || w === 'nopost') {
          this.send(w);
          m.post = w === 'post';
          m.postIdx = this.cmdIdx;
        } else if (w === 'hard' || w === 'easy') this.setHard(w === 'hard');
        else if (w === 'bk') {
          m.pendingBk++;
          m.lastBkIdx = this.send('bk');
        } else this.send(w);
        await this.pingAndWait();
        if (this.failed) return;
        if (!m.onMove) {
          this.fail(`the search ended on "${w}", a word the engine takes in place`);
          return;
        }
        await this.moveNow();
        break;
      }
      case 'draw': {
        const idx = this.send('draw');
        m.pendingDraw++;
        m.lastDrawIdx = idx;
        await this.pingAndWait();
        if (this.failed) return;
        if (m.offeredDraw) {
          if (!m.onMove) {
            this.fail('the search ended on "draw", a word the engine takes in place');
            return;
          }
          await this.endByAgreement();
          return;
        }
        if (!m.onMove) {
          this.fail('the search ended on "draw", a word the engine takes in place');
          return;
        }
        await this.moveNow();
        break;
      }
      default: {
        // Protocol 2: the word abandons the search without a move and is carried out.
        const why = `its search was abandoned by "${word}"`;
        this.count('searches abandoned');
        this.mayBeCrossed(word);
        m.onMove = null;
        m.whyNoMove = why;
        if (word === 'force') {
          const idx = this.send('force');
          m.force = true;
          this.searchEnded(idx);
        } else if (word === 'new') {
          await this.newGame();
        } else if (word === 'setboard') {
          await this.perform('setboard');
        } else if (word === 'undo' || word === 'remove') {
          await this.perform(word);
        } else if (word === 'result') {
          await this.sendResult();
        }
        if (!m.analyzing) m.whyNoMove = why;
        await this.pingAndWait();
        // A wrong move would come at once; leave it a moment to show.
        await this.sleep(rng.int(20, 150));
        break;
      }
    }
    await restore();
  }

  // The word about to be sent ends the engine's search without a move; a move the engine sent
  // before it read the word may still come (see onEngineMove).
  mayBeCrossed(word) {
    const m = this.m;
    m.crossing = { idx: this.cmdIdx + 1, fen: m.chess.fen(), word };
  }

  // "?": the engine plays its best move now.
  async moveNow() {
    const m = this.m;
    this.send('?');
    if (!m.onMove) return;
    m.onMove.stopAt = this.now();
    m.onMove.stopBy = this.now() + STOP_MS;
    if (this.protocol === 1) this.tolerate('Error (unknown command) : ?');
    await this.awaitEngineMove();
    if (!this.failed && m.chess.moves().length === 0 && !m.gameOver) this.setGameOver('no move left: ' + this.gameOverText());
  }

  async quit() {
    const m = this.m;
    const p = this.protocol;
    // An idle engine with every answer in: not a line may follow "quit". Otherwise what was under way
    // may still print (thinking lines), but never a move.
    if (p === 2 && !m.onMove && !m.analyzing && !this.failed) {
      if ((m.mayPonder || m.hard) && this.rng.chance(0.5)) {
        this.send('easy');
        m.hard = false;
        m.hardIdx = this.cmdIdx;
        this.searchEnded(this.cmdIdx);
      }
      await this.pingAndWait();
      await this.settle();
    }
    if (this.failed) return;
    const idle =
      !this.crossed &&
      !m.claimMayFollow &&
      !m.onMove &&
      !m.analyzing &&
      !m.mayPonder &&
      m.echoes.length === 0 &&
      m.pings.length === 0 &&
      this.readUpTo >= m.searchStopIdx &&
      m.pendingBk === 0 &&
      [...m.tolerated.values()].every((n) => n === 0) &&
      !(p === 1 && this.lastSentWasQuestion());
    const wasOnMove = m.onMove;
    if (wasOnMove) this.mayBeCrossed('quit');
    this.send('quit');
    this.quitSentAt = this.now();
    this.quitIdle = idle;
    if (wasOnMove) {
      m.onMove = null;
      m.whyNoMove = '"quit" came during its search';
    } else {
      m.whyNoMove = 'after "quit"';
    }
    m.mayPonder = m.mayPonder || m.analyzing;
    await this.until(() => this.exited !== null, QUIT_MS, `the engine did not end within ${QUIT_MS} ms of "quit"`);
    if (this.failed) return;
    if (this.exited.code !== 0 || this.exited.signal)
      this.fail(`the engine ended with status ${this.exited.code}, signal ${this.exited.signal} after "quit"`);
  }

  lastSentWasQuestion() {
    for (let i = this.transcript.length - 1; i >= 0; i--) if (this.transcript[i][1] === '>') return this.transcript[i][2] === '?';
    return false;
  }

  transcriptText(replay) {
    const lines = [];
    lines.push(`# GUI fuzzer: protocol ${this.protocol}, sequence seed ${this.seed}`);
    lines.push(`# replay: ${replay}`);
    for (const f of this.failures) lines.push(`# failure: ${f}`);
    lines.push('# time (ms)  > sent  < received  # the GUI\'s notes  e standard error  ! failure');
    for (const [t, dir, text] of this.transcript) lines.push(`${String(t).padStart(8)} ${dir} ${text}`);
    return lines.join('\n') + '\n';
  }
}

// ---------------------------------------------------------------------------------------------
function parseArgs(argv) {
  const o = {
    engine: null,
    book: null,
    protocols: [1, 2],
    sequences: 100,
    actions: 24,
    seed: null,
    replay: null,
    out: path.resolve('gui-fuzz-failures'),
    beforeFixes: false,
    keepGoing: true,
  };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const v = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    if (a === '--engine') o.engine = path.resolve(v());
    else if (a === '--book') o.book = path.resolve(v());
    else if (a === '--protocol') {
      const p = v();
      o.protocols = p === 'both' ? [1, 2] : [Number(p)];
    } else if (a === '--sequences') o.sequences = Number(v());
    else if (a === '--actions') o.actions = Number(v());
    else if (a === '--seed') o.seed = Number(v()) >>> 0;
    else if (a === '--replay') o.replay = v();
    else if (a === '--out') o.out = path.resolve(v());
    else if (a === '--before-fixes') o.beforeFixes = true;
    else if (a === '--keep-all') o.keepAll = true;
    else if (a === '--max-failures') o.maxFailures = Number(v());
    else if (a === '--help' || a === '-h') usage(null);
    else usage(`unknown argument ${a}`);
  }
  if (!o.engine) usage('--engine is required');
  if (o.protocols.some((p) => p !== 1 && p !== 2)) usage('--protocol is 1, 2 or both');
  return o;
}

function usage(err) {
  const text = `usage: gui_fuzz.js --engine PATH [--book DIR] [--protocol 1|2|both] [--sequences N]
       [--actions N] [--seed S] [--out DIR] [--keep-all] [--max-failures N] [--before-fixes]
       gui_fuzz.js --engine PATH [--book DIR] --replay PROTOCOL:SEED [--actions N]
  --book DIR       half the sequences run with this opening book, the others without one
  --before-fixes   protocol 1 as the engine spoke it before the fixes of "new" (leaves force mode)
                   and "result" during a search (ends it without a move)
Failing transcripts go to --out (default ./gui-fuzz-failures); --keep-all writes the passing ones too.`;
  if (err) {
    console.error('gui_fuzz: ' + err + '\n' + text);
    process.exit(2);
  }
  console.log(text);
  process.exit(0);
}

async function main() {
  const o = parseArgs(process.argv.slice(2));
  if (!fs.existsSync(o.engine)) usage(`no engine at ${o.engine}`);
  const runs = [];
  if (o.replay) {
    const r = /^([12]):(\d+)$/.exec(o.replay);
    if (!r) usage('--replay takes PROTOCOL:SEED');
    runs.push([Number(r[1]), Number(r[2]) >>> 0]);
  } else {
    if (o.seed === null) o.seed = (Date.now() ^ (process.pid << 16)) >>> 0;
    console.log(`gui_fuzz: seed ${o.seed} (--seed ${o.seed} runs the same sequences)`);
    for (const p of o.protocols) for (let i = 0; i < o.sequences; i++) runs.push([p, sequenceSeed(o.seed, p, i)]);
  }
  const totals = {};
  for (const p of o.protocols.concat(runs.map((r) => r[0]))) totals[p] = totals[p] || { sequences: 0, actions: 0, moves: 0, failures: 0, ms: 0, notes: {} };
  const failed = [];
  for (const [protocol, seed] of runs) {
    if (o.maxFailures && failed.length >= o.maxFailures) {
      console.log(`gui_fuzz: stopped after ${failed.length} failing sequences (--max-failures)`);
      break;
    }
    const s = new Session(o, protocol, seed);
    const t = Date.now();
    await s.run(o.actions);
    const tot = totals[protocol];
    tot.sequences++;
    tot.actions += s.stats.actions;
    tot.moves += s.stats.engineMoves;
    tot.ms += Date.now() - t;
    for (const [k, n] of Object.entries(s.stats.notes)) tot.notes[k] = (tot.notes[k] || 0) + n;
    const replay = `node ${path.relative(process.cwd(), __filename)} --engine ${o.engine}${o.book ? ' --book ' + o.book : ''}${o.beforeFixes ? ' --before-fixes' : ''} --actions ${o.actions} --replay ${protocol}:${seed}`;
    if (s.failed) {
      tot.failures++;
      fs.mkdirSync(o.out, { recursive: true });
      const file = path.join(o.out, `protocol${protocol}-seed${seed}.txt`);
      fs.writeFileSync(file, s.transcriptText(replay));
      failed.push({ protocol, seed, file, what: s.failures[0] });
      console.log(`FAIL protocol ${protocol} seed ${seed}: ${s.failures[0]}\n     transcript ${file}`);
    } else if (o.replay) {
      process.stdout.write(s.transcriptText(replay));
    } else if (o.keepAll) {
      fs.mkdirSync(o.out, { recursive: true });
      fs.writeFileSync(path.join(o.out, `passed-protocol${protocol}-seed${seed}.txt`), s.transcriptText(replay));
    }
  }
  for (const [p, t] of Object.entries(totals)) {
    if (t.sequences === 0) continue;
    console.log(
      `gui_fuzz: protocol ${p}: ${t.sequences} sequences, ${t.actions} actions, ${t.moves} engine moves checked, ` +
        `${t.failures} failures (${(t.ms / 1000).toFixed(1)} s)`,
    );
    const notes = Object.entries(t.notes).map(([k, n]) => `${k} ${n}`);
    if (notes.length) console.log(`          ${notes.join(', ')}`);
  }
  process.exit(failed.length > 0 ? 1 : 0);
}

main().catch((e) => {
  console.error(e.stack || String(e));
  process.exit(3);
});
