'use strict';
// The longest texts the presenter screens must fit, for the fit tests and the on-demand shots:
// a 300-character question, 120-character choices, twelve team names of up to 30 characters
// (wide capitals among them) and a pack name too long for the top bar. Not a test file.

const LONG_QUESTION = 'Which of the seven wonders of the ancient world, described by travellers from Greece and '
  + 'Rome, stood for nearly four thousand years as the tallest structure ever built by human hands '
  + 'till a cathedral spire in the English city of Lincoln finally rose above it early in the '
  + 'fourteenth century, in 1311?';

const OPTIONS = {
  A: 'The Great Pyramid of Giza, raised for the pharaoh Khufu of the Fourth Dynasty and finished about 2560 BC by skilled crew',
  B: 'The Lighthouse of Alexandria, on the island of Pharos, whose fire and bronze mirror guided ships safely into the harbour',
  C: 'The Colossus of Rhodes, a bronze statue of the sun god Helios that stood beside the harbour till an earthquake felled it',
  D: 'The Hanging Gardens of Babylon, terraces of trees and flowers said to have been watered by screws lifting the Euphrates.',
};

function longOption(letter) {
  return OPTIONS[letter];
}

const LONG_TEAM_NAMES = [
  'The Quizzical Quizmasters Club', 'TRIVIA NEWTON JOHN AND FRIENDS', 'Agatha Quiztie and the Sleuths',
  'Trivia Newton John', 'Les Quizerables of Saint-Denis', 'Quizteama Aguilera Fan Club 99',
  'Sherlock Homies from Baker St.', 'Universally Challenged Ladies!', 'The Wise Quacks of Duck Pond R',
  'Ctrl Alt Defeat: IT Department', 'Where Is My Mind? Quiz Society', 'Pub Legends',
];

const LONG_PACK_NAME = 'The Grand Midsummer Charity Quiz Night of the Lower Wibbleton Village Hall Committee and Friends';

module.exports = { LONG_QUESTION, longOption, LONG_TEAM_NAMES, LONG_PACK_NAME };
