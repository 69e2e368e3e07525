// The board view: the board widget with its own extensions for the markers
// (last move, check, the selected piece and its legal moves), the arrows of
// the engine's lines and the promotion dialog, and the evaluation bar
// beside it. The rules stay outside: legalMoves(square) and
// onMove({from, to, promotion}) are the page's, and a move is only shown
// once the page has played it.
import { Chessboard, COLOR, INPUT_EVENT_TYPE } from "./vendor/cm-chessboard/src/Chessboard.js";
import { Markers } from "./vendor/cm-chessboard/src/extensions/markers/Markers.js";
import { Arrows } from "./vendor/cm-chessboard/src/extensions/arrows/Arrows.js";
import { PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE } from "./vendor/cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js";

import { EVAL_CLAMP, barText, isMate, whiteCp } from "./format.js";

export { COLOR };

const MARK = {
  lastMove: { class: "marker-last-move", slice: "markerSquare" },
  check: { class: "marker-check", slice: "markerCircleFilled" },
  selected: { class: "marker-selected", slice: "markerSquare" },
};
const ARROW = {
  best: { class: "arrow-best" },
  other: { class: "arrow-other" },
};

export class BoardView {
  constructor(element, bar, { legalMoves, onMove }) {
    this.element = element;
    this.bar = bar;
    this.legalMoves = legalMoves;
    this.onMove = onMove;
    this.fen = null;
    this.inputColor = null;
    this.board = new Chessboard(element, {
      position: "8/8/8/8/8/8/8/8 w - - 0 1",
      assetsUrl: "./vendor/cm-chessboard/assets/",
      style: { cssClass: "default", showCoordinates: true, animationDuration: 150 },
      extensions: [
        { class: Markers, props: { autoMarkers: null } },
        { class: Arrows },
        { class: PromotionDialog },
      ],
    });
    this.handler = (event) => this.input(event);
    // Whether a button or finger is down on the board: a move is checked on
    // the press on its square when made by clicks, on the release when the
    // piece is dropped. The press is seen before the widget's own listener
    // (capture on the board), the release before its listener on the window.
    this.pressed = false;
    for (const type of ["mousedown", "touchstart"]) element.addEventListener(type, () => (this.pressed = true), true);
    for (const type of ["mouseup", "touchend", "touchcancel"]) addEventListener(type, () => (this.pressed = false), true);
  }

  get orientation() {
    return this.board.getOrientation();
  }

  // Turns the board (one turn at a time: the widget takes no second turn
  // while one is under way) and the bar with it.
  async setOrientation(color) {
    this.wanted = color;
    this.bar.classList.toggle("flipped", color === COLOR.black);
    while (this.turning) await this.turning;
    if (this.board.getOrientation() === this.wanted) return;
    this.turning = this.board.setOrientation(this.wanted);
    await this.turning;
    this.turning = null;
  }

  // Shows a position: fen, the move that led to it ({from, to} or null) and
  // the square of a king in check (or null).
  show(fen, lastMove, checkSquare) {
    if (fen !== this.fen) {
      // A promotion asked for in another position is not asked any more, and
      // a piece picked up there is put down.
      if (this.board.isPromotionDialogShown()) this.board.getExtension(PromotionDialog).setDisplayState("hidden");
      this.board.cancelMoveInput();
    }
    const animate = this.fen !== null;
    this.fen = fen;
    this.board.setPosition(fen, animate);
    this.board.removeMarkers(MARK.lastMove);
    this.board.removeMarkers(MARK.check);
    if (lastMove) {
      this.board.addMarker(MARK.lastMove, lastMove.from);
      this.board.addMarker(MARK.lastMove, lastMove.to);
    }
    if (checkSquare) this.board.addMarker(MARK.check, checkSquare);
  }

  // Arrows for the first moves of the engine's lines, the best one first.
  setArrows(moves) {
    this.board.removeArrows();
    const seen = new Set();
    moves.forEach((m, i) => {
      if (!m || seen.has(m)) return;
      seen.add(m);
      this.board.addArrow(i === 0 ? ARROW.best : ARROW.other, m.slice(0, 2), m.slice(2, 4));
    });
  }

  // Lets the user move the pieces of color ("w", "b", or null for none).
  allowInput(color) {
    if (color === this.inputColor) return;
    this.inputColor = color;
    this.board.cancelMoveInput();
    this.board.disableMoveInput();
    this.clearSelection();
    if (color) this.board.enableMoveInput(this.handler, color === "w" ? COLOR.white : COLOR.black);
  }

  clearSelection() {
    this.board.removeMarkers(MARK.selected);
    this.board.removeLegalMovesMarkers();
  }

  input(event) {
    switch (event.type) {
      case INPUT_EVENT_TYPE.moveInputStarted: {
        // Any piece of the side to move may be picked up; a move that is not
        // legal is told when it is dropped.
        const piece = this.board.getPiece(event.squareFrom);
        if (!piece || piece[0] !== this.inputColor) return false;
        const moves = this.legalMoves(event.squareFrom);
        this.clearSelection();
        this.board.addMarker(MARK.selected, event.squareFrom);
        this.board.addLegalMovesMarkers(moves);
        return true;
      }
      case INPUT_EVENT_TYPE.validateMoveInput: {
        this.clearSelection();
        const moves = this.legalMoves(event.squareFrom).filter((m) => m.to === event.squareTo);
        if (!moves.length) {
          this.onMove({ from: event.squareFrom, to: event.squareTo, illegal: true });
          return false;
        }
        // The page moves the piece and answers the widget "no": a move the
        // widget makes itself keeps its input busy until that move's
        // animation has run, after every animation queued before it. Until
        // then a click on a piece is lost, a button let go anywhere on the
        // page ends the move early, and its end then drops the next piece
        // picked up while the page still marks it. A move made by clicks
        // slides, a dropped piece stays where it was dropped.
        this.board.movePiece(event.squareFrom, event.squareTo, this.pressed);
        if (moves[0].promotion) {
          const color = moves[0].color === "w" ? COLOR.white : COLOR.black;
          const fen = this.fen;
          this.board.showPromotionDialog(event.squareTo, color, (result) => {
            if (fen !== this.fen) return;  // another position came meanwhile
            if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
              this.onMove({ from: event.squareFrom, to: event.squareTo, promotion: result.piece.charAt(1) });
            } else {
              this.board.setPosition(this.fen, true);
            }
          });
          return false;
        }
        // Played once the widget has let go of the move.
        setTimeout(() => this.onMove({ from: event.squareFrom, to: event.squareTo }));
        return false;
      }
      case INPUT_EVENT_TYPE.moveInputCanceled:
        this.clearSelection();
        return true;
      default:
        return true;
    }
  }

  isPromotionDialogShown() {
    return this.board.isPromotionDialogShown();
  }

  // The evaluation bar: White's share from the side at the bottom, the score
  // written at the end of the side that is better. e is {cp} or {mate},
  // White's view, or null for none.
  setEval(e) {
    const fill = this.bar.querySelector(".evalbar-white");
    const label = this.bar.querySelector(".evalbar-score");
    if (!e) {
      fill.style.height = "50%";
      label.textContent = "";
      this.bar.dataset.score = "";
      return;
    }
    const cp = whiteCp(e);
    const white = isMate(e) ? (cp > 0 ? 100 : 0) : 50 + 50 * Math.tanh(cp / 400);
    fill.style.height = white.toFixed(1) + "%";
    const text = barText(e);
    label.textContent = text;
    label.classList.toggle("white-better", cp >= 0);
    this.bar.dataset.score = text;
    this.bar.title = "Evaluation, White's view: " + text;
  }
}
